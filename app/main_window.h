#pragma once

#include "iso15693/protocol_defaults_display.h"
#include "log/traffic_log.h"
#include "page_tabs.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"

#include <QIcon>

// The one main window (template 102): the pages, the log box, the reader switches and the
// manual port entry.
class MainWindow : public Dialog, public LogWindow, public ProtocolDefaultsDisplay {
    Q_OBJECT
public:
    static constexpr int IDM_ABOUTBOX = 0x0010;

    MainWindow();
    ~MainWindow() override;

    void LogLine(const QString& text) override;
    void PauseLogBox() override { m_logBoxPaused = 1; }
    void ResumeLogBox() override { m_logBoxPaused = 0; }
    void ShowError(const QString& text) override;
    void ShowProtocolDefaults() override;

    void OnExit();
    void OnClearLog();
    void OnSelectPort();
    void OnAgcOn();
    void OnMainChannelAm();
    void OnEnableTrf();
    void OnSysCommand(int command);
    QIcon OnQueryDragIcon() const { return m_icon; }

    PageTabs& Tabs() { return m_pageTabs; }
    // The entries offered where the system menu would carry them (the window's context menu).
    const QString& AboutEntry() const { return m_aboutEntry; }

protected:
    bool OnInitDialog() override;
    void OnWindowEnded() override;
    void DoDataExchange(DataExchange& dx) override;
    QWidget* CreateCustomControl(const ControlSpec& spec) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The port's device was found once and is gone: the operator may select the port again.
    void OfferPortSelection();

    ButtonControl m_enableTrfBox;
    EditControl m_logEdit;
    EditControl m_portEdit;
    PageTabs m_pageTabs;
    QString m_logText;
    int m_agcOn = 0;
    int m_mainChannelAm = 1;
    int m_enableTrf = 1;
    QIcon m_icon;
    int m_logBoxPaused = 0;
    // The operator has been told this run that the log file cannot be written.
    bool m_logFileProblemShown = false;
    QString m_aboutEntry;
};
