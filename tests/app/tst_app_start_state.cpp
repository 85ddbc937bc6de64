// What the windows show once the start sequence has run, before the operator does anything.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/tool_fixture.h"
#include "ui/dialog_units.h"
#include "ui/drop_down_combo.h"
#include "ui/report_list_view.h"
#include "ui/widget_text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// The boxes and radio buttons that start checked; every other one starts cleared.
const QSet<QPair<int, int>> kCheckedAtStart = {
    {102, IDC_MAIN_CHANNEL_AM}, {102, IDC_ENABLE_TRF}, {129, IDC_INVENTORY},  {129, IDC_FULL_POWER},
    {135, IDC_SELECT_ALL},      {135, IDC_USE_15693},  {135, IDC_USE_14443A}, {135, IDC_USE_14443B},
};

// Texts the start sequence puts in place of the template's.
const QMap<QPair<int, int>, QString> kShownInstead = {
    {{102, IDC_ENABLE_TRF}, QStringLiteral("Enable TRF7960")},
    {{129, IDC_SELECT_FLAG}, QStringLiteral("AFI is present")},
    {{129, IDC_ADDRESSED_FLAG}, QStringLiteral("One slot")},
    {{129, IDC_CODING_MODE}, QStringLiteral("1 out of 4")},
};

// Adds the same board as the other window tests, so the start sequence finds a reader before the
// window is shown.
MainWindow& StartedWindow(ToolFixture& tool) {
    tool.AddBoard(9, {}, Unpaced());
    return tool.CreateMainWindow();
}

} // namespace

// Each test builds its own fixture and window, so no state carries from one test or data row to
// the next.
class StartStateTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindow();
    void checkStates_data();
    void checkStates();
    void shownTexts_data();
    void shownTexts();
    void codingModeList();
    void inventoryColumns();
    void tagFinderPage();
};

// The fixed size is 533 by 341 dialog units converted with the window's base units. Because
// minimum and maximum equal it, the window cannot be resized.
void StartStateTest::mainWindow() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    QCOMPARE(window.windowTitle(), QStringLiteral("Talven Control"));
    const QSize size(DialogUnitsToPixelsX(533, window.BaseUnits()),
                     DialogUnitsToPixelsY(341, window.BaseUnits()));
    QCOMPARE(window.size(), size);
    QCOMPARE(window.minimumSize(), size);
    QCOMPARE(window.maximumSize(), size);
    QVERIFY(!window.windowIcon().isNull());

    PageTabs& tabs = window.Tabs();
    QCOMPARE(tabs.CurrentPage(), 0);
    QCOMPARE(tabs.TabBar()->currentIndex(), 0);
    QVERIFY(tabs.Page(0)->isVisible());
    QVERIFY(tabs.Page(1)->isHidden());

    // Discovery found the reader: the manual port controls stay out of reach.
    QVERIFY(!window.Control(IDC_PORT_EDIT)->isEnabled());
    QVERIFY(!window.Control(IDC_SELECT_PORT)->isEnabled());
    QVERIFY(tool.boxes.isEmpty());
    // No default button: Enter belongs to the window.
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault(), qPrintable(button->text()));
}

// One row for each check box and radio button across all templates. A button is expected checked
// only when kCheckedAtStart lists its template and id pair.
void StartStateTest::checkStates_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("checked");
    for (const DialogTemplate* dialogTemplate : Templates()) {
        for (qsizetype i = 0; i < qsizetype(dialogTemplate->controls.size()); ++i) {
            const ControlSpec& spec = dialogTemplate->controls[size_t(i)];
            if (spec.kind != ControlKind::CheckBox && spec.kind != ControlKind::RadioButton)
                continue;
            QTest::newRow(ControlRowName(*dialogTemplate, i).constData())
                << dialogTemplate->id << spec.id
                << kCheckedAtStart.contains({dialogTemplate->id, spec.id});
        }
    }
}

// A fresh window for every row, so a button's state reflects only the start sequence.
void StartStateTest::checkStates() {
    QFETCH(int, templateId);
    QFETCH(int, id);
    QFETCH(bool, checked);
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    auto* button = qobject_cast<QAbstractButton*>(TemplateDialog(window, templateId)->Control(id));
    QVERIFY(button);
    QCOMPARE(button->isChecked(), checked);
}

// One row for every control except the main window's log. The expected text is the start
// sequence's replacement when kShownInstead has one, else the template text.
void StartStateTest::shownTexts_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    for (const DialogTemplate* dialogTemplate : Templates()) {
        for (qsizetype i = 0; i < qsizetype(dialogTemplate->controls.size()); ++i) {
            const ControlSpec& spec = dialogTemplate->controls[size_t(i)];
            if (spec.id == IDC_LOG && dialogTemplate->id == 102)
                continue; // holds the discovery's lines
            const QString text =
                kShownInstead.value({dialogTemplate->id, spec.id}, QString::fromUtf8(spec.text));
            QTest::newRow(ControlRowName(*dialogTemplate, i).constData())
                << dialogTemplate->id << int(i) << text;
        }
    }
}

void StartStateTest::shownTexts() {
    QFETCH(int, templateId);
    QFETCH(int, index);
    QFETCH(QString, text);
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    const Dialog* dialog = TemplateDialog(window, templateId);
    const ControlSpec& spec = dialog->Template().controls[size_t(index)];
    QWidget* widget = WidgetOfControl(*dialog, index);
    QVERIFY(widget);
    // A relabelled control is found by its id; its template text is gone.
    QVERIFY(spec.id != kNoControlId || WidgetText(widget) == QString::fromUtf8(spec.text));
    // Replacements from kShownInstead must show; every other control must show its template text.
    QCOMPARE(WidgetText(widget), text);
}

// The coding mode list holds exactly two modes with the first selected. The UID list starts empty
// with no selection, which reads as -1.
void StartStateTest::codingModeList() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    auto* combo = qobject_cast<DropDownCombo*>(window.Tabs().Page(0)->Control(IDC_CODING_MODE));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->GetLBText(0), QStringLiteral("1 out of 4"));
    QCOMPARE(combo->GetLBText(1), QStringLiteral("1 out of 256"));
    QCOMPARE(combo->GetCurSel(), 0);
    QVERIFY(combo->isEnabled());

    auto* uids = qobject_cast<DropDownCombo*>(window.Tabs().Page(0)->Control(IDC_UID));
    QVERIFY(uids);
    QCOMPARE(uids->count(), 0);
    QCOMPARE(uids->GetCurSel(), -1);
}

// Four columns, with only the UID heading centred.
void StartStateTest::inventoryColumns() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    auto* list = qobject_cast<ReportListView*>(window.Tabs().Page(0)->Control(IDC_TAG_LIST));
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 4);
    QStringList headings;
    QList<int> widths;
    QList<int> alignments;
    for (int column = 0; column < list->columnCount(); ++column) {
        headings << list->headerItem()->text(column);
        widths << list->columnWidth(column);
        alignments << (list->headerItem()->textAlignment(column) & Qt::AlignHorizontal_Mask);
    }
    QCOMPARE(headings, QStringList({"#", "UID", "M", "A"}));
    QCOMPARE(alignments,
             QList<int>({Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft}));
    // Given for a font of 6-pixel characters (30, 115, 20, 20), the widths grow with the font
    // as the dialog units do.
    const int charWidth = BaseUnitsOf(list->font()).cx;
    QList<int> expected;
    for (int width : {30, 115, 20, 20})
        expected << width * charWidth / 6;
    QCOMPARE(widths, expected);
    QCOMPARE(list->GetItemCount(), 0);
}

// The finder page starts idle: the activity mark is hidden and holds "o", the button offers Run
// and timer 1 is not running.
void StartStateTest::tagFinderPage() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = StartedWindow(tool);
    Dialog* finder = window.Tabs().Page(1);
    QWidget* activity = finder->Control(IDC_ACTIVITY);
    QVERIFY(!activity->isVisibleTo(finder));
    QCOMPARE(WidgetText(activity), QStringLiteral("o"));
    QCOMPARE(WidgetText(finder->Control(IDC_RUN_STOP)), QStringLiteral("Run"));
    QVERIFY(!finder->HasTimer(1));
    // Every entry is editable, though the search fills them.
    for (int id : {IDC_COUNT_15693, IDC_UIDS_15693, IDC_COUNT_14443A, IDC_UIDS_14443A,
                   IDC_COUNT_14443B, IDC_PUPIS_14443B}) {
        QWidget* entry = finder->Control(id);
        QVERIFY(entry->isEnabled());
        // The count fields are line edits. Every other entry is taken to be a MultiLineEdit, and
        // both kinds must allow typing.
        if (auto* line = qobject_cast<QLineEdit*>(entry))
            QVERIFY2(!line->isReadOnly(), qPrintable(QString::number(id)));
        else
            QVERIFY2(!qobject_cast<MultiLineEdit*>(entry)->isReadOnly(),
                     qPrintable(QString::number(id)));
        // Each entry starts empty before any search has run.
        QCOMPARE(WidgetText(entry), QString());
    }
}

QTEST_MAIN(StartStateTest)
#include "tst_app_start_state.moc"
