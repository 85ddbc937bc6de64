#include "tag_finder_page.h"

#include "link/reader_link.h"
#include "log/traffic_log.h"
#include "search_14443a.h"
#include "search_14443b.h"
#include "search_15693.h"
#include "tag_finder_page_template.h"

int g_indicatorFrame = 0;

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
    if (g_tagSearchRunning == 1) {
        g_mainWindow->ResumeLogBox();
        g_tagSearchRunning = 0;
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
    g_tagSearchRunning = 1;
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
    const int runningAtStart = g_tagSearchRunning;
    const int frame = g_indicatorFrame;
    g_indicatorFrame = (frame + 1) % kIndicatorFrameCount;
    UpdateData(true);
    struct Protocol {
        int& use;
        SearchStep search;
        QString& count;
        QString& ids;
    };
    const Protocol protocols[] = {
        {m_use15693, Search15693, m_count15693, m_uids15693},
        {m_use14443A, Search14443A, m_count14443A, m_uids14443A},
        {m_use14443B, Search14443B, m_count14443B, m_pupis14443B},
    };
    for (const Protocol& protocol : protocols) {
        if (protocol.use == 0)
            continue;
        // Stop pressed while a message box of this tick was open ends the tick here.
        if (runningAtStart == 1 && g_tagSearchRunning == 0)
            return;
        m_activityLabel.SetWindowText(kIndicatorFrames[frame]);
        UpdateData(false);
        IdList ids;
        protocol.search(ids);
        protocol.ids = ids.Ids().join(QStringLiteral("\r\n"));
        protocol.count = QString::number(ids.Count());
        UpdateData(false);
    }
}
