#include "finder/search_cycle.h"

#include "finder/finder_search_state.h"
#include "finder/search_14443a.h"
#include "finder/search_14443b.h"
#include "finder/search_15693.h"
#include "link/reader_link.h"
#include "log/repeated_errors.h"

namespace {

// What the link showed the operator during this run's ticks.
ShownErrors g_shownDuringRun;

const LibraryGlobals kSearchCycleGlobals{
    StateOf(kFinderSearchLibrary, "g_shownDuringRun", g_shownDuringRun,
            [](ShownErrors& shown) { shown.Insert(QStringLiteral("#")); }),
};

SearchStep StepOf(SearchProtocol protocol) {
    switch (protocol) {
    case SearchProtocol::Iso15693:
        return Search15693;
    case SearchProtocol::Iso14443A:
        return Search14443A;
    case SearchProtocol::Iso14443B:
        break;
    }
    return Search14443B;
}

} // namespace

void StartTagSearch() {
    g_shownDuringRun.Clear();
    g_tagSearchRunning = 1;
}

void StopTagSearch() {
    g_tagSearchRunning = 0;
}

bool TagSearchRunning() {
    return g_tagSearchRunning == 1;
}

bool RunSearchTick(const SearchSelection& selection,
                   const std::function<void(SearchProtocol)>& beforeStep,
                   const std::function<void(const SearchStepResult&)>& afterStep) {
    const bool runningAtStart = TagSearchRunning();
    bool allMadeExchanges = true;
    {
        QuietRepeatedErrors quiet(g_shownDuringRun);
        for (int index = 0; index < kSearchProtocolCount; ++index) {
            if (!selection[index])
                continue;
            if (runningAtStart && !TagSearchRunning())
                return false;
            const SearchProtocol protocol = kSearchOrder[index];
            if (beforeStep)
                beforeStep(protocol);
            SearchStepResult result{protocol, 0, IdList()};
            result.status = StepOf(protocol)(result.ids);
            if (result.status != 0)
                allMadeExchanges = false;
            if (afterStep)
                afterStep(result);
        }
    }
    // The reader answered again: a new failure is worth telling.
    if (allMadeExchanges)
        g_shownDuringRun.Clear();
    return allMadeExchanges;
}

QString IdListText(const IdList& ids) {
    return ids.Ids().join(QStringLiteral("\r\n"));
}
