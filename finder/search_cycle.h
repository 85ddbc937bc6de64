#pragma once

#include "finder/id_list.h"

#include <QString>

#include <array>
#include <functional>

// The tag search as both programs run it: which protocols a tick searches, in which order, and
// the bookkeeping of a run (the running flag, the errors shown to the operator).

// A tick starts this long after the previous one started, or at once when that one took longer.
inline constexpr int kTagSearchPeriodMs = 100;

enum class SearchProtocol { Iso15693, Iso14443A, Iso14443B };
inline constexpr int kSearchProtocolCount = 3;
// The fixed order in which a tick searches.
inline constexpr std::array<SearchProtocol, kSearchProtocolCount> kSearchOrder{
    SearchProtocol::Iso15693, SearchProtocol::Iso14443A, SearchProtocol::Iso14443B};

// Which protocols a tick searches, indexed like kSearchOrder.
using SearchSelection = std::array<bool, kSearchProtocolCount>;

struct SearchStepResult {
    SearchProtocol protocol;
    int status = 0; // the step's result: 0 when its exchanges were made, 1 when it gave up
    IdList ids;
};

// Starts a run: protocol set-ups then leave the switches alone, and a failure of the link that
// repeats tick after tick is shown to the operator once per run, then only logged, until a tick
// in which every step made its exchanges.
void StartTagSearch();
// Ends the run.
void StopTagSearch();
bool TagSearchRunning();

// One tick: the step of each selected protocol, in order, each with a fresh list. beforeStep is
// told which step comes next, afterStep gets each result. When the run is stopped meanwhile
// (while a message box of this tick was open), the tick ends before its next step.
// Returns whether every step that ran made its exchanges.
bool RunSearchTick(const SearchSelection& selection,
                   const std::function<void(SearchProtocol)>& beforeStep,
                   const std::function<void(const SearchStepResult&)>& afterStep);

// A step's IDs as the page lists them: one per line, CR LF between them, none after the last.
QString IdListText(const IdList& ids);
