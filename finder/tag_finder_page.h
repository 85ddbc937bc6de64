#pragma once

#include "finder/search_cycle.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"

// The frame of the running indicator that the next tick shows, 0 to 4; kept across Stop and Run.
extern int g_indicatorFrame;

// The "Find tags" page: while it runs, every 100 ms it searches the reader's field for ISO 15693,
// ISO 14443A and ISO 14443B tags and shows the count and IDs of each enabled protocol.
class TagFinderPage : public Dialog {
    Q_OBJECT
public:
    static constexpr int kSearchTimer = 1;
    static constexpr int kSearchPeriodMs = kTagSearchPeriodMs;

    TagFinderPage();

    void OnRunStop();
    void OnSelectAll();
    void OnTimer(int id) override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnWindowEnded() override;

private:
    void Tick();

    ControlHandle m_activityLabel;
    ButtonControl m_runButton;
    QString m_count15693;
    QString m_uids15693;
    QString m_count14443A;
    QString m_uids14443A;
    QString m_count14443B;
    QString m_pupis14443B;
    int m_use14443A = 1;
    int m_use15693 = 1;
    int m_selectAll = 1;
    int m_use14443B = 1;

    // A tick runs to its end before the next may start, also while a message box opened inside
    // it waits for the operator.
    bool m_tickInProgress = false;
};
