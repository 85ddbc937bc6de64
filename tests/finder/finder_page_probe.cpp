/*
 * Helpers the end-to-end and finder tests share for driving the real main window: making it on a
 * chosen port, reaching the "Find tags" page through its tab, clicking controls where an operator
 * would, and reading control texts and the log box. TimerEventWatch filters one page's events,
 * counting its timer events and recording the activity indicator's text at each.
 */
#include "finder_page_probe.h"

#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "link/serial_port.h"
#include "tests/support/tool_fixture.h"
#include "ui/widget_text.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

const QString kIndicatorFrames[5] = {
    QStringLiteral("|─>────|"), QStringLiteral("|──>───|"), QStringLiteral("|───>──|"),
    QStringLiteral("|────>─|"), QStringLiteral("|─────>|"),
};

const FinderGroup kFinderGroups[3] = {
    {"15693", IDC_USE_15693, IDC_COUNT_15693, IDC_UIDS_15693},
    {"14443A", IDC_USE_14443A, IDC_COUNT_14443A, IDC_UIDS_14443A},
    {"14443B", IDC_USE_14443B, IDC_COUNT_14443B, IDC_PUPIS_14443B},
};

MainWindow& CreateWindowOn(ToolFixture& tool, const QString& portName) {
    MainWindow& window = tool.CreateMainWindow();
    // Closing after the window is made drops whatever port discovery left open, so the link starts
    // closed on portName.
    ClosePort();
    g_portName = portName;
    tool.boxes.clear();
    return window;
}

TagFinderPage* FinderPage(MainWindow& window) {
    return static_cast<TagFinderPage*>(window.Tabs().Page(1));
}

bool ShowPage(MainWindow& window, int index) {
    QTabBar* strip = window.Tabs().TabBar();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(index).center());
    // Both the current index and the page's visibility must agree, so a press the strip ignored
    // yields false.
    return window.Tabs().CurrentPage() == index && window.Tabs().Page(index)->isVisible();
}

void Click(QWidget* control) {
    QPoint at = control->rect().center();
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        at.setX(qMin(6, control->width() / 2));
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
}

QString ControlText(const Dialog& dialog, int id) {
    return WidgetText(dialog.Control(id));
}

bool IsChecked(const Dialog& dialog, int id) {
    const auto* box = qobject_cast<const QCheckBox*>(dialog.Control(id));
    return box && box->isChecked();
}

bool IsShown(const Dialog& dialog, int id) {
    return !dialog.Control(id)->isHidden();
}

QStringList LogBoxTexts(MainWindow& window) {
    QStringList texts;
    for (const QString& line : ControlText(window, IDC_LOG).split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty())
            texts << (IsWellFormedLogLine(line) ? line.mid(13) : line);
    }
    return texts;
}

TimerEventWatch::TimerEventWatch(Dialog& page) : m_page(page) {
    page.installEventFilter(this);
}

bool TimerEventWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_page && event->type() == QEvent::Timer) {
        ++events;
        lastTimerId = static_cast<QTimerEvent*>(event)->timerId();
        indicatorAtEvent << ControlText(m_page, IDC_ACTIVITY);
    }
    // Returning false lets the page still handle every event it receives.
    return false;
}
