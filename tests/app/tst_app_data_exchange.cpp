// The length checks of the "15693" page's data exchange, on the real page.
#include "app/main_window.h"
#include "iso15693/iso15693_page_template.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/tool_fixture.h"
#include "ui/drop_down_combo.h"
#include "ui/widget_text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace {

QLineEdit* TypingField(QWidget* control) {
    if (auto* combo = qobject_cast<DropDownCombo*>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

bool IsChecked(Dialog* page, int id) {
    return qobject_cast<QAbstractButton*>(page->Control(id))->isChecked();
}

} // namespace

class DataExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void lengthLimit_data();
    void lengthLimit();
    void executeGoesOnAfterFailedExchange();
};

void DataExchangeTest::lengthLimit_data() {
    QTest::addColumn<int>("command"); // the command that enables the entry
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("limit");
    QTest::newRow("UID") << int(IDC_READ_SINGLE_BLOCK) << int(IDC_UID) << 16;
    QTest::newRow("(First) Block Number")
        << int(IDC_READ_SINGLE_BLOCK) << int(IDC_FIRST_BLOCK) << 2;
    QTest::newRow("Number of Blocks") << int(IDC_READ_MULTIPLE_BLOCKS) << int(IDC_BLOCK_COUNT) << 2;
    QTest::newRow("AFI") << int(IDC_WRITE_AFI) << int(IDC_AFI) << 2;
    QTest::newRow("DSFID") << int(IDC_WRITE_DSFID) << int(IDC_DSFID) << 2;
}

// Typing stops at the limit; a longer text put there by other means fails the exchange out of
// the controls, which stops at that entry: the members before it are taken, those after not.
void DataExchangeTest::lengthLimit() {
    QFETCH(int, command);
    QFETCH(int, entry);
    QFETCH(int, limit);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    Dialog* page = window.Tabs().Page(0);
    ClickControl(page->Control(command));
    QWidget* control = page->Control(entry);
    QVERIFY(control->isEnabled());

    QTest::keyClicks(TypingField(control), QString(limit + 3, QLatin1Char('A')));
    QCOMPARE(WidgetText(control), QString(limit, QLatin1Char('A')));
    QVERIFY(page->UpdateData(true));
    QVERIFY(tool.boxes.isEmpty());

    // The command radio group is exchanged before every entry, Double Sub-carrier after all.
    qobject_cast<QAbstractButton*>(page->Control(IDC_LOCK_AFI))->setChecked(true);
    ClickControl(page->Control(IDC_DOUBLE_SUB_CARRIER));
    QVERIFY(IsChecked(page, IDC_DOUBLE_SUB_CARRIER));
    SetWidgetText(control, QString(limit + 1, QLatin1Char('B')));
    QVERIFY(!page->UpdateData(true));
    QCOMPARE(tool.BoxTexts(),
             QStringList{QStringLiteral("Please enter no more than %1 characters.").arg(limit)});
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));

    QVERIFY(page->UpdateData(false));
    QVERIFY(IsChecked(page, IDC_LOCK_AFI));
    QVERIFY(!IsChecked(page, IDC_DOUBLE_SUB_CARRIER));
}

// Execute does not look at the exchange's result: the request goes out with what was taken.
void DataExchangeTest::executeGoesOnAfterFailedExchange() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    Dialog* page = window.Tabs().Page(0);
    ClickControl(page->Control(IDC_SET_PROTOCOL));
    QVERIFY(tool.boxes.isEmpty());
    ClickControl(page->Control(IDC_READ_SINGLE_BLOCK));
    QTest::keyClicks(TypingField(page->Control(IDC_FIRST_BLOCK)), QStringLiteral("05"));
    // Addressed comes after the UID in the exchange, so it is never taken.
    ClickControl(page->Control(IDC_ADDRESSED_FLAG));
    SetWidgetText(page->Control(IDC_UID), QStringLiteral("E0040150AABBCCDD1"));
    board.ClearPayloads();

    ClickControl(page->Control(IDC_EXECUTE));
    QVERIFY(!tool.boxes.isEmpty());
    QCOMPARE(tool.BoxTexts().first(), QStringLiteral("Please enter no more than 16 characters."));
    QVERIFY(board.WaitForPayloads(1, 2000));
    // Read Single Block without the address flag, block 05.
    QCOMPARE(board.Payloads(), QStringList{"18002005"});
}

QTEST_MAIN(DataExchangeTest)
#include "tst_app_data_exchange.moc"
