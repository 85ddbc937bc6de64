#include "tag_finder_page.h"

#include "finder/search_cycle.h"
#include "log/traffic_log.h"
#include "tag_finder_page_state.h"
#include "tag_finder_page_template.h"

int g_indicatorFrame = 0;

namespace {
const LibraryGlobals kTagFinderPageGlobals{
    StateOf(kTagFinderPageLibrary, "g_indicatorFrame", g_indicatorFrame)};
} // namespace

namespace {

const QString kIndicatorFrames[] = {
    QStringLiteral("|─>────|"), QStringLiteral("|──>───|"), QStringLiteral("|───>──|"),
    QStringLiteral("|────>─|"), QStringLiteral("|─────>|"),
};
constexpr int kIndicatorFrameCount = 5;

} // namespace

TagFinderPage::TagFinderPage() : Dialog(kTagFinderPageTemplate) {
    OnClicked(IDC_RUN_STOP, [this] { OnRunStop(); });
    OnClicked(IDC_SELECT_ALL, [this] { OnSelectAll(); });
    // Stop ends a tick's wait for a reader that does not answer; the search stops after it.
    MarkWayOut(IDC_RUN_STOP, [] { return TagSearchRunning(); });
}

void TagFinderPage::OnWindowEnded() {
    // No tick may follow the handler that ended the window.
    Dialog::OnWindowEnded();
    StopTagSearch();
}

void TagFinderPage::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_ACTIVITY, m_activityLabel);
    DDX_Control(dx, IDC_RUN_STOP, m_runButton);
    DDX_Text(dx, IDC_COUNT_15693, m_count15693);
    DDX_Text(dx, IDC_UIDS_15693, m_uids15693);
    DDX_Text(dx, IDC_COUNT_14443A, m_count14443A);
    DDX_Text(dx, IDC_UIDS_14443A, m_uids14443A);
    DDX_Text(dx, IDC_COUNT_14443B, m_count14443B);
    DDX_Text(dx, IDC_PUPIS_14443B, m_pupis14443B);
    DDX_Check(dx, IDC_USE_14443A, m_use14443A);
    DDX_Check(dx, IDC_USE_15693, m_use15693);
    DDX_Check(dx, IDC_SELECT_ALL, m_selectAll);
    DDX_Check(dx, IDC_USE_14443B, m_use14443B);
}

void TagFinderPage::OnRunStop() {
    UpdateData(true);
    if (TagSearchRunning()) {
        g_mainWindow->ResumeLogBox();
        StopTagSearch();
        m_runButton.SetWindowText(QStringLiteral("Run"));
        m_activityLabel.ShowWindow(SW_HIDE);
        for (QString* text : {&m_count15693, &m_uids15693, &m_count14443A, &m_uids14443A,
                              &m_count14443B, &m_pupis14443B})
            text->clear();
        UpdateData(false);
        KillTimer(kSearchTimer);
        return;
    }
    g_mainWindow->PauseLogBox();
    StartTagSearch();
    m_runButton.SetWindowText(QStringLiteral("Stop"));
    m_activityLabel.ShowWindow(SW_SHOWNA);
    UpdateData(false);
    SetTimer(kSearchTimer, kSearchPeriodMs);
}

void TagFinderPage::OnSelectAll() {
    UpdateData(true);
    const int all = m_selectAll != 0 ? 1 : 0;
    m_use15693 = all;
    m_use14443A = all;
    m_use14443B = all;
    UpdateData(false);
}

void TagFinderPage::OnTimer(int id) {
    if (id != kSearchTimer || m_tickInProgress)
        return;
    m_tickInProgress = true;
    Tick();
    m_tickInProgress = false;
}

void TagFinderPage::Tick() {
    const int frame = g_indicatorFrame;
    g_indicatorFrame = (frame + 1) % kIndicatorFrameCount;
    UpdateData(true);
    const auto texts = [this](SearchProtocol protocol) -> std::pair<QString&, QString&> {
        switch (protocol) {
        case SearchProtocol::Iso15693:
            return {m_count15693, m_uids15693};
        case SearchProtocol::Iso14443A:
            return {m_count14443A, m_uids14443A};
        case SearchProtocol::Iso14443B:
            break;
        }
        return {m_count14443B, m_pupis14443B};
    };
    RunSearchTick(
        {m_use15693 != 0, m_use14443A != 0, m_use14443B != 0},
        [this, frame](SearchProtocol) {
            m_activityLabel.SetWindowText(kIndicatorFrames[frame]);
            UpdateData(false);
        },
        [this, &texts](const SearchStepResult& result) {
            auto [count, ids] = texts(result.protocol);
            ids = IdListText(result.ids);
            count = QString::number(result.ids.Count());
            UpdateData(false);
        });
}
