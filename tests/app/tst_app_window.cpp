// The main window's frame: how a run ends, the page tabs and the About box.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "link/serial_port.h"
#include "log/log_file.h"
#include "log/traffic_log.h"
#include "modal_watch.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/operator_input.h"
#include "tests/support/tool_fixture.h"
#include "ui/widget_text.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Where the focus is when the operator presses a page key.
enum class KeyFocus { LogBox, PageEntry, CheckBox, Strip, PageIdList };

// How the operator ends the run.
enum class Ending { ExitButton, CloseBox, Escape, EnterOnCheckBox, EnterInPortEntry, EscapeOnPage };

// Counts the times a widget is shown or hidden.
class ShowHideCounter : public QObject {
public:
    explicit ShowHideCounter(QWidget* widget) { widget->installEventFilter(this); }
    int changes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++changes;
        return false;
    }
};

// What an About box showed while it was open.
struct AboutSeen {
    QString caption;
    QStringList labels;
    QString button;
    bool buttonIsDefault = false;
};

AboutSeen InspectAbout(QWidget* box) {
    AboutSeen seen;
    seen.caption = box->windowTitle();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            seen.labels << label->text();
    }
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    if (buttons.size() == 1) {
        seen.button = buttons.first()->text();
        seen.buttonIsDefault = buttons.first()->isDefault();
    }
    return seen;
}

QWidget* ActiveAboutBox() {
    return qobject_cast<AboutBox*>(QApplication::activeModalWidget());
}

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(KeyFocus)
Q_DECLARE_METATYPE(Qt::Key)

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void endingTheRun_data();
    void endingTheRun();
    void pagesAreChildrenOfTheStrip();
    void mousePressOnTabSwitchesPage();
    void pressesThatChangeNothing();
    void keyboardMovesTabButNotPage();
    void pageKeysSwitchAsAPressDoes_data();
    void pageKeysSwitchAsAPressDoes();
    void aboutBoxCommand_data();
    void aboutBoxCommand();
    void contextMenuOffersAbout();
    void unwritableLogToldOnceAndRetried();
};

void WindowTest::endingTheRun_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("closesLog");
    QTest::newRow("E&xit") << Ending::ExitButton << int(QDialog::Accepted) << true;
    QTest::newRow("close box") << Ending::CloseBox << int(QDialog::Rejected) << false;
    QTest::newRow("Esc") << Ending::Escape << int(QDialog::Rejected) << false;
    QTest::newRow("Esc on a page control")
        << Ending::EscapeOnPage << int(QDialog::Rejected) << false;
    QTest::newRow("Enter on a check box")
        << Ending::EnterOnCheckBox << int(QDialog::Accepted) << false;
    QTest::newRow("Enter in the port entry")
        << Ending::EnterInPortEntry << int(QDialog::Accepted) << false;
}

void WindowTest::endingTheRun() {
    QFETCH(Ending, ending);
    QFETCH(int, result);
    QFETCH(bool, closesLog);
    ToolFixture tool(kSteadyTimeouts);
    // The port entry takes the focus only once discovery has failed.
    const bool withBoard = ending != Ending::EnterInPortEntry;
    if (withBoard)
        tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (withBoard) {
        ClickControl(window.Control(IDC_AGC_ON));
        QCOMPARE(g_portOpen, 1);
    }
    const QByteArray before = tool.LogFileBytes();
    const qsizetype linesBefore = tool.LogFileLines().size();
    QVERIFY(linesBefore > 0);
    QCOMPARE(g_logFileOpen, 1);

    switch (ending) {
    case Ending::ExitButton:
        ClickControl(window.Control(IDC_EXIT));
        break;
    case Ending::CloseBox:
        window.windowHandle()->close();
        break;
    case Ending::Escape:
        QTest::keyClick(&window, Qt::Key_Escape);
        break;
    case Ending::EscapeOnPage:
        QTest::keyClick(window.Tabs().Page(0)->Control(IDC_READ_SINGLE_BLOCK), Qt::Key_Escape);
        break;
    case Ending::EnterOnCheckBox:
        QTest::keyClick(window.Control(IDC_AGC_ON), Qt::Key_Return);
        break;
    case Ending::EnterInPortEntry: {
        QWidget* entry = window.Control(IDC_PORT_EDIT);
        QVERIFY(entry->isEnabled());
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Return);
        break;
    }
    }

    QVERIFY(window.isHidden());
    QCOMPARE(window.result(), result);
    QCOMPARE(tool.LogFileBytes(), before);
    QCOMPARE(g_logFileOpen, closesLog ? 0 : 1);
    // The port goes back with the window, free for another program at once.
    QCOMPARE(g_portOpen, 0);
    if (withBoard) {
        SerialLine other;
        QVERIFY(other.Open(tool.Board(3).SlavePath()));
    }

    // A line after the end, closed log or not, takes the file at its end: the run's lines stay.
    Log(QStringLiteral("after the end"));
    const QStringList texts = tool.LogFileTexts();
    QCOMPARE(texts.last(), QStringLiteral("after the end"));
    QCOMPARE(texts.size(), linesBefore + 1);
    QVERIFY(tool.LogFileBytes().startsWith(before));
}

void WindowTest::pagesAreChildrenOfTheStrip() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    PageTabs& tabs = window.Tabs();
    QCOMPARE(tabs.PageCount(), 2);
    QCOMPARE(tabs.TabBar()->count(), 2);
    QCOMPARE(tabs.TabBar()->tabText(0), QStringLiteral("15693"));
    QCOMPARE(tabs.TabBar()->tabText(1), QStringLiteral("Find tags"));
    QVERIFY(tabs.TabBar()->tabIcon(0).isNull() && tabs.TabBar()->tabIcon(1).isNull());

    // The page rectangle: below tab 0, to one pixel short of the strip's right edge and two
    // short of its bottom (right and bottom edges exclusive).
    const QRect item = tabs.ItemRect(0);
    const int itemBottom = item.y() + item.height();
    const QRect expected(item.x(), itemBottom + 1, tabs.width() - item.x() - 1,
                         tabs.height() - itemBottom - 2);
    QVERIFY(item.isValid());
    for (int index = 0; index < 2; ++index) {
        Dialog* page = tabs.Page(index);
        QCOMPARE(page->parentWidget(), static_cast<QWidget*>(&tabs));
        QVERIFY(!page->isWindow());
        QCOMPARE(page->geometry(), expected);
    }
    // The pages lie above the strip's own tabs and frame in the z-order.
    const QObjectList children = tabs.children();
    QVERIFY(children.indexOf(tabs.Page(0)) > children.indexOf(tabs.TabBar()));
    QVERIFY(children.indexOf(tabs.Page(1)) > children.indexOf(tabs.TabBar()));
}

void WindowTest::mousePressOnTabSwitchesPage() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PageTabs& tabs = window.Tabs();
    Dialog* iso = tabs.Page(0);
    Dialog* finder = tabs.Page(1);
    QVERIFY(iso->isVisible() && finder->isHidden());

    // Pressed where the tab is drawn, the event reaching the strip through the window.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      tabs.mapTo(&window, tabs.ItemRect(1).center()));
    QCOMPARE(tabs.CurrentPage(), 1);
    QCOMPARE(tabs.TabBar()->currentIndex(), 1);
    QVERIFY(iso->isHidden());
    QVERIFY(finder->isVisible());
    // The page passes the focus on to its first control, so keys act on it at once.
    QWidget* run = finder->Control(IDC_RUN_STOP);
    QCOMPARE(QApplication::focusWidget(), run);
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QCOMPARE(finder->GetDlgItem(IDC_RUN_STOP).GetWindowText(), QStringLiteral("Stop"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QCOMPARE(finder->GetDlgItem(IDC_RUN_STOP).GetWindowText(), QStringLiteral("Run"));

    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.ItemRect(0).center());
    QCOMPARE(tabs.CurrentPage(), 0);
    QVERIFY(iso->isVisible());
    QVERIFY(finder->isHidden());
    QCOMPARE(QApplication::focusWidget(), iso->Control(IDC_INVENTORY));
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QVERIFY(qobject_cast<QAbstractButton*>(iso->Control(IDC_READ_SINGLE_BLOCK))->isChecked());
    QCOMPARE(iso->GetDlgItem(IDC_SELECT_FLAG).GetWindowText(), QStringLiteral("Select"));
}

void WindowTest::pressesThatChangeNothing() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PageTabs& tabs = window.Tabs();
    ShowHideCounter isoChanges(tabs.Page(0));
    ShowHideCounter finderChanges(tabs.Page(1));

    // On the tab already shown.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      tabs.mapTo(&window, tabs.ItemRect(0).center()));
    // On the strip, right of the last tab.
    const QRect last = tabs.ItemRect(1);
    const QPoint beyond(last.right() + 20, last.center().y());
    QVERIFY(beyond.x() < tabs.width());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      tabs.mapTo(&window, beyond));
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, beyond);

    QCOMPARE(tabs.TabBar()->currentIndex(), 0);
    QCOMPARE(tabs.CurrentPage(), 0);
    QCOMPARE(isoChanges.changes, 0);
    QCOMPARE(finderChanges.changes, 0);
    QVERIFY(tabs.Page(0)->isVisible() && tabs.Page(1)->isHidden());
}

void WindowTest::keyboardMovesTabButNotPage() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PageTabs& tabs = window.Tabs();
    tabs.TabBar()->setFocus();
    QTest::keyClick(tabs.TabBar(), Qt::Key_Right);
    QCOMPARE(tabs.TabBar()->currentIndex(), 1);
    QCOMPARE(tabs.CurrentPage(), 0);
    QVERIFY(tabs.Page(0)->isVisible());
    QVERIFY(tabs.Page(1)->isHidden());

    // The next press on the tab the keyboard chose switches to it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      tabs.mapTo(&window, tabs.ItemRect(1).center()));
    QCOMPARE(tabs.CurrentPage(), 1);
    QVERIFY(tabs.Page(1)->isVisible());
    QVERIFY(tabs.Page(0)->isHidden());
}

void WindowTest::pageKeysSwitchAsAPressDoes_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<KeyFocus>("focus");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Two pages: forward from the last and back from the first both wrap around.
    QTest::newRow("Ctrl+Tab in the log box") << Qt::Key_Tab << ctrl << KeyFocus::LogBox;
    QTest::newRow("Ctrl+PgDn in a page's entry") << Qt::Key_PageDown << ctrl << KeyFocus::PageEntry;
    QTest::newRow("Ctrl+Shift+Tab on a check box")
        << Qt::Key_Backtab << ctrlShift << KeyFocus::CheckBox;
    QTest::newRow("Ctrl+PgUp on the strip") << Qt::Key_PageUp << ctrl << KeyFocus::Strip;
    QTest::newRow("Ctrl+Tab in a page's multi-line box")
        << Qt::Key_Tab << ctrl << KeyFocus::PageIdList;
}

// A page key does what a press on the other tab does: that page shown and the one before hidden,
// the strip's selection and the current page moved, and the focus on the page's first control.
void WindowTest::pageKeysSwitchAsAPressDoes() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(KeyFocus, focus);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PageTabs& tabs = window.Tabs();
    Dialog* iso = tabs.Page(0);
    Dialog* finder = tabs.Page(1);
    // Each page's first tab stop, where a press on its tab puts the focus; a radio group's tab
    // stop is its checked button.
    const int firstIsoControl =
        focus == KeyFocus::PageEntry ? IDC_READ_SINGLE_BLOCK : IDC_INVENTORY;
    const std::array<QWidget*, 2> firstControl{iso->Control(firstIsoControl),
                                               finder->Control(IDC_RUN_STOP)};

    QWidget* focused = nullptr;
    switch (focus) {
    case KeyFocus::LogBox:
        focused = window.Control(IDC_LOG);
        break;
    case KeyFocus::PageEntry:
        // Read Single Block takes a block number.
        ClickControl(iso->Control(IDC_READ_SINGLE_BLOCK));
        focused = iso->Control(IDC_FIRST_BLOCK);
        break;
    case KeyFocus::CheckBox:
        focused = window.Control(IDC_AGC_ON);
        break;
    case KeyFocus::Strip:
        focused = tabs.TabBar();
        break;
    case KeyFocus::PageIdList:
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          tabs.mapTo(&window, tabs.ItemRect(1).center()));
        focused = finder->Control(IDC_UIDS_15693);
        break;
    }
    QVERIFY(focused->isEnabled());
    focused->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), focused);
    const QString focusedText = WidgetText(focused);
    const int start = tabs.CurrentPage();

    for (const int expected : {1 - start, start}) {
        const int before = tabs.CurrentPage();
        ShowHideCounter shownBefore(tabs.Page(before));
        ShowHideCounter shownNext(tabs.Page(expected));
        QueueKeyPress(window.windowHandle(), key, modifiers);
        QVERIFY(RunEventLoopUntil([&] { return tabs.CurrentPage() == expected; }, 10000));
        QCOMPARE(tabs.TabBar()->currentIndex(), expected);
        QVERIFY(tabs.Page(expected)->isVisible());
        QVERIFY(tabs.Page(before)->isHidden());
        QCOMPARE(shownBefore.changes, 1);
        QCOMPARE(shownNext.changes, 1);
        QCOMPARE(QApplication::focusWidget(), firstControl[expected]);
    }
    // The key was the window's, not the box's: no tab character went in.
    QCOMPARE(WidgetText(focused), focusedText);
    QVERIFY(tool.boxes.isEmpty());
}

void WindowTest::aboutBoxCommand_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("closeByEscape");
    QTest::newRow("IDM_ABOUTBOX, OK") << int(MainWindow::IDM_ABOUTBOX) << true << false;
    QTest::newRow("IDM_ABOUTBOX, Esc") << int(MainWindow::IDM_ABOUTBOX) << true << true;
    QTest::newRow("low four bits set") << (MainWindow::IDM_ABOUTBOX | 0xF) << true << false;
    QTest::newRow("another command") << 0x0020 << false << false;
}

void WindowTest::aboutBoxCommand() {
    QFETCH(int, command);
    QFETCH(bool, opens);
    QFETCH(bool, closeByEscape);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    AboutSeen seen;
    ModalWatch watch(ActiveAboutBox, [&](QWidget* box) {
        seen = InspectAbout(box);
        if (closeByEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            ClickControl(box->findChild<QPushButton*>());
    });
    window.OnSysCommand(command);
    QCOMPARE(watch.Acted(), opens);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (!opens)
        return;
    QCOMPARE(seen.caption, QStringLiteral("About Talven"));
    QCOMPARE(seen.labels, QStringList{"Talven Version 1.0"});
    QCOMPARE(seen.button, QStringLiteral("OK"));
    QVERIFY(seen.buttonIsDefault);
    QVERIFY(window.isVisible());
}

// The window manager's system menu cannot take the entry; the window's context menu does.
void WindowTest::contextMenuOffersAbout() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.AboutEntry(), QStringLiteral("&About Tagscope..."));

    QStringList entries;
    ModalWatch menuWatch([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                         [&](QWidget* widget) {
                             auto* menu = static_cast<QMenu*>(widget);
                             QAction* about = nullptr;
                             for (QAction* action : menu->actions()) {
                                 entries << (action->isSeparator() ? QStringLiteral("---")
                                                                   : action->text());
                                 if (!action->isSeparator())
                                     about = action;
                             }
                             if (about) {
                                 menu->setActiveAction(about);
                                 QTest::keyClick(menu, Qt::Key_Return);
                             }
                         });
    AboutSeen seen;
    ModalWatch aboutWatch(ActiveAboutBox, [&](QWidget* box) {
        seen = InspectAbout(box);
        ClickControl(box->findChild<QPushButton*>());
    });
    // A right click on the window's own background, off every control.
    const QPoint background(window.width() - 3, 3);
    QCOMPARE(window.childAt(background), nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, background);

    QVERIFY(menuWatch.Acted());
    QCOMPARE(entries, QStringList({"---", "&About Tagscope..."}));
    QVERIFY(aboutWatch.Acted());
    QCOMPARE(seen.labels, QStringList{"Talven Version 1.0"});
}

// A log file that cannot be written is said once per run, with its path and the reason; the box
// keeps every line, and the file is tried again at each line, so it starts once the way is clear.
void WindowTest::unwritableLogToldOnceAndRetried() {
    ToolFixture tool;
    // A directory in the file's place: no user, root included, can write it.
    QVERIFY(QDir(tool.WorkDir()).mkdir(QStringLiteral("Talven.log")));
    const QString problem = QStringLiteral("The log file cannot be written: %1: Is a directory")
                                .arg(QDir(tool.WorkDir()).filePath(QStringLiteral("Talven.log")));
    MainWindow& window = tool.CreateMainWindow();
    // Discovery's ten lines met it; no reader, so the usual box follows.
    QCOMPARE(tool.BoxTexts(),
             QStringList({problem, QStringLiteral("Port not found! Please select port manually.")}));
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
    const QString box = window.GetDlgItem(IDC_LOG).GetWindowText();
    for (const char* port : {"\tCOM9\r\n", "\tCOM0\r\n"})
        QVERIFY2(box.contains(QLatin1String(port)), qPrintable(box));

    QVERIFY(QDir(tool.WorkDir()).rmdir(QStringLiteral("Talven.log")));
    ClickControl(window.Control(IDC_AGC_ON));
    QCOMPARE(tool.BoxTexts().count(problem), 1);
    const QStringList texts = tool.LogFileTexts();
    QVERIFY2(!texts.isEmpty() && texts.first().startsWith(QStringLiteral("--> ")),
             qPrintable(texts.join('\n')));
    QVERIFY(!texts.contains(QStringLiteral("COM9")));
}

QTEST_MAIN(WindowTest)
#include "tst_app_window.moc"
