// Every control of the three windows is named for screen readers and UI automation.
#include "app/main_window.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/tool_fixture.h"
#include "ui/widget_text.h"

#include <QAccessible>
#include <QTest>

namespace {

// Controls whose name is not the text they show (they show none, or a changing one).
const QMap<QPair<int, int>, QString> kNames = {
    {{102, 1012}, QStringLiteral("Log")},
    {{102, 1004}, QStringLiteral("Com Port")},
    {{129, 1068}, QStringLiteral("UID")},
    {{129, 1067}, QStringLiteral("(First) Block Number")},
    {{129, 1066}, QStringLiteral("Number of Blocks")},
    {{129, 1065}, QStringLiteral("Data")},
    {{129, 1063}, QStringLiteral("AFI")},
    {{129, 1062}, QStringLiteral("DSFID")},
    {{135, 1201}, QStringLiteral("14443A Count")},
    {{135, 1130}, QStringLiteral("15693 UIDs")},
    {{135, 1187}, QStringLiteral("14443B PUPIs")},
    {{135, 1001}, QStringLiteral("15693")},
    {{135, 1002}, QStringLiteral("14443A")},
    {{135, 1010}, QStringLiteral("14443B")},
    {{135, 1277}, QStringLiteral("Activity")},
};

bool ShowsOwnText(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
           kind == ControlKind::RadioButton || kind == ControlKind::GroupBox ||
           kind == ControlKind::Label;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlIsNamed_data();
    void controlIsNamed();
    void labelLeadsToItsControl_data();
    void labelLeadsToItsControl();
    void pagesAreNamedByTheirTabs();
};

void AccessibilityTest::controlIsNamed_data() {
    AddControlRows();
}

void AccessibilityTest::controlIsNamed() {
    QFETCH(int, templateId);
    QFETCH(int, index);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    const Dialog* dialog = TemplateDialog(window, templateId);
    const ControlSpec& spec = dialog->Template().controls[size_t(index)];
    QWidget* widget = WidgetOfControl(*dialog, index);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    const QString name = accessible->text(QAccessible::Name);
    QVERIFY2(!name.isEmpty(), "no accessible name");

    const auto named = kNames.find({templateId, spec.id});
    if (named != kNames.end()) {
        QCOMPARE(name, *named);
    } else if (ShowsOwnText(spec.kind) && !WidgetText(widget).isEmpty()) {
        // Named by the text it shows now, relabelled ones included, without the mnemonic mark.
        QCOMPARE(name, WidgetText(widget).remove(QLatin1Char('&')));
    }
}

void AccessibilityTest::labelLeadsToItsControl_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QString>("label");
    // The drop-down list first: on Linux its name is the item it shows, so the label is the way.
    QTest::newRow("Data Coding Mode") << 129 << 1049 << QStringLiteral("Data Coding Mode");
    QTest::newRow("UID") << 129 << 1068 << QStringLiteral("UID");
    QTest::newRow("Number of Blocks") << 129 << 1066 << QStringLiteral("Number of Blocks");
    QTest::newRow("Data") << 129 << 1065 << QStringLiteral("Data");
}

void AccessibilityTest::labelLeadsToItsControl() {
    QFETCH(int, templateId);
    QFETCH(int, controlId);
    QFETCH(QString, label);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QWidget* widget = TemplateDialog(window, templateId)->Control(controlId);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QStringList labels;
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{label});
}

void AccessibilityTest::pagesAreNamedByTheirTabs() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Tabs().Page(0))->text(QAccessible::Name),
             QStringLiteral("15693"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Tabs().Page(1))->text(QAccessible::Name),
             QStringLiteral("Find tags"));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_app_accessibility.moc"
