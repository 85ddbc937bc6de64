#include "main_window.h"

#include "about_box.h"
#include "app_icon.h"
#include "link/blocking_call.h"
#include "link/reader_discovery.h"
#include "link/reader_switches.h"
#include "link/serial_port.h"
#include "link/wait_abort.h"
#include "log/log_box_text.h"
#include "log/log_file.h"
#include "log/log_line_format.h"
#include "main_window_template.h"
#include "string_resources.h"
#include "ui/handler_wait.h"
#include "ui/message_box.h"
#include "ui/ways_out.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTime>

MainWindow::MainWindow() : Dialog(kMainWindowTemplate), m_pageTabs(*this), m_icon(AppIcon()) {
    OnClicked(IDC_EXIT, [this] { OnExit(); });
    OnClicked(IDC_CLEAR_LOG, [this] { OnClearLog(); });
    OnClicked(IDC_SELECT_PORT, [this] { OnSelectPort(); });
    OnClicked(IDC_AGC_ON, [this] { OnAgcOn(); });
    OnClicked(IDC_MAIN_CHANNEL_AM, [this] { OnMainChannelAm(); });
    OnClicked(IDC_ENABLE_TRF, [this] { OnEnableTrf(); });
    // While an exchange waits for the reader, the windows keep drawing.
    SetBlockingCallRunner(&WaitWithWindowsDrawn);
    // Exit, and every way the window ends, end a wait for the reader at once: the read returns as
    // timed out and the handler starts no further exchange; the click or key then takes effect.
    // A waiting thread that cannot be woken early leaves only the time-outs.
    if (EnableWaitAbort())
        SetWayOutActions(&RequestWaitAbort, &ClearWaitAbort);
    MarkWayOut(IDC_EXIT, [] { return true; });
    AddWayOutWindow(this);
    SetFoundDeviceLostHandler([this](const QString&) { OfferPortSelection(); });
}

MainWindow::~MainWindow() {
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    SetFoundDeviceLostHandler({});
    SetWayOutActions({}, {});
    SetBlockingCallRunner(nullptr);
}

void MainWindow::ShowError(const QString& text) {
    ShowMessageBox(this, text);
}

QWidget* MainWindow::CreateCustomControl(const ControlSpec& spec) {
    return spec.id == IDC_PAGE_TABS ? &m_pageTabs : nullptr;
}

void MainWindow::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_ENABLE_TRF, m_enableTrfBox);
    DDX_Control(dx, IDC_LOG, m_logEdit);
    DDX_Control(dx, IDC_PORT_EDIT, m_portEdit);
    DDX_Control(dx, IDC_PAGE_TABS, m_pageTabs);
    DDX_Text(dx, IDC_LOG, m_logText);
    DDX_Check(dx, IDC_AGC_ON, m_agcOn);
    DDX_Check(dx, IDC_MAIN_CHANNEL_AM, m_mainChannelAm);
    DDX_Check(dx, IDC_ENABLE_TRF, m_enableTrf);
}

bool MainWindow::OnInitDialog() {
    Dialog::OnInitDialog();
    m_aboutEntry = LoadStringResource(IDS_ABOUTBOX);
    setWindowIcon(m_icon);
    setWindowTitle(QStringLiteral("Talven Control"));
    m_pageTabs.InsertItem(0, QStringLiteral("15693"));
    m_pageTabs.InsertItem(1, QStringLiteral("Find tags"));
    m_pageTabs.CreatePages();
    g_mainWindow = this;
    m_enableTrfBox.SetWindowText(QStringLiteral("Enable TRF7960"));
    if (FindReaderPort() == 0) {
        ShowMessageBox(this, QStringLiteral("Port not found! Please select port manually."),
                       QStringLiteral("Error"));
        OfferPortSelection();
    }
    UpdateData(false);
    return true;
}

void MainWindow::OfferPortSelection() {
    GetDlgItem(IDC_PORT_EDIT).EnableWindow(true);
    GetDlgItem(IDC_SELECT_PORT).EnableWindow(true);
    m_portEdit.LimitText(5);
}

void MainWindow::OnWindowEnded() {
    Dialog::OnWindowEnded();
    // The port goes back to the system with the window, not some time later with the process.
    ClosePort();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The window manager's system menu cannot be extended; the About entry lives here instead.
    if (m_aboutEntry.isEmpty())
        return;
    QMenu menu(this);
    menu.addSeparator();
    QAction* about = menu.addAction(m_aboutEntry);
    if (menu.exec(event->globalPos()) == about)
        OnSysCommand(IDM_ABOUTBOX);
}

void MainWindow::OnSysCommand(int command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        AboutBox about;
        about.DoModal();
    }
}

void MainWindow::LogLine(const QString& text) {
    QString stamp;
    if (!WriteLogFileLine(text, QTime::currentTime(), &stamp))
        return;
    // The log file is the record of the run: losing it is said once, and the file is tried
    // again at every line.
    if (const QString problem = LogFileProblem(); !problem.isEmpty() && !m_logFileProblemShown) {
        m_logFileProblemShown = true;
        ShowError(QStringLiteral("The log file cannot be written: %1").arg(problem));
    }
    if (m_logBoxPaused == 1)
        return;
    UpdateData(true);
    const int lines = m_logEdit.GetLineCount();
    if (AddBoxLine(lines, FormatBoxLine(stamp, text)))
        m_logEdit.LimitText(kBoxTypingLimit);
    m_logText = g_logText;
    UpdateData(false);
    m_logEdit.LineScroll(lines - 1);
}

void MainWindow::OnClearLog() {
    m_logText = QStringLiteral(" ");
    g_logText.clear();
    UpdateData(false);
}

void MainWindow::OnExit() {
    g_mainWindow->LogLine(QString::fromLatin1(kCloseLogLine));
    OnOK();
}

void MainWindow::OnSelectPort() {
    const QString entry = m_portEdit.GetWindowText();
    if (entry.contains(QLatin1String("com")) || entry.contains(QLatin1String("COM"))) {
        g_portName = QStringLiteral("\\\\.\\") + entry;
        ProbeSelectedPort();
        return;
    }
    MessageBox(QStringLiteral("Invalid Entry!"), QStringLiteral("Error"));
}

void MainWindow::OnAgcOn() {
    UpdateData(true);
    QString reply;
    SwitchAgc(m_agcOn, reply);
}

void MainWindow::OnMainChannelAm() {
    UpdateData(true);
    QString reply;
    SwitchMainChannelAm(m_mainChannelAm, reply);
}

void MainWindow::OnEnableTrf() {
    UpdateData(true);
    QString reply;
    SwitchTrf(m_enableTrf, *this, reply);
}

void MainWindow::ShowProtocolDefaults() {
    m_mainChannelAm = 1;
    m_agcOn = 0;
    UpdateData(false);
}
