// The toolkit layer: dialogs from templates, data exchange, routing, timers and keys.
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/dialog_focus.h"
#include "ui/handler_wait.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <chrono>
#include <thread>

namespace {

enum {
    IDC_NAME = 10,
    IDC_FLAG = 11,
    IDC_FIRST = 12,
    IDC_SECOND = 13,
    IDC_THIRD = 14,
    IDC_OTHER_FIRST = 15,
    IDC_OTHER_SECOND = 16,
    IDC_MODE = 17,
    IDC_GO = 18,
    IDC_NOTES = 19,
};

constexpr ControlSpec kControls[] = {
    {IDC_NAME, ControlKind::Edit, "", 10, 10, 60, 12, kCentered, "Name"},
    {IDC_FLAG, ControlKind::CheckBox, "Flag", 10, 30, 40, 10},
    {IDC_FIRST, ControlKind::RadioButton, "First", 10, 45, 40, 10, kFirstOfGroup},
    {IDC_SECOND, ControlKind::RadioButton, "Second", 10, 60, 40, 10},
    {IDC_THIRD, ControlKind::RadioButton, "Third", 10, 75, 40, 10},
    {kNoControlId, ControlKind::Label, "Other group", 60, 45, 40, 8},
    {IDC_OTHER_FIRST, ControlKind::RadioButton, "Other first", 60, 60, 50, 10},
    {IDC_OTHER_SECOND, ControlKind::RadioButton, "Other second", 60, 75, 50, 10},
    {IDC_MODE, ControlKind::ComboBox, "", 10, 95, 60, 40, 0, "Mode", "alpha\nbeta"},
    {IDC_GO, ControlKind::PushButton, "&Go", 80, 95, 40, 14, kDisabled},
    {IDC_NOTES, ControlKind::Edit, "", 80, 10, 60, 40, kMultiLine | kVScroll, "Notes"},
};

const DialogTemplate kTemplate{1, "Sample", 150, 120, kControls};

class SampleDialog : public Dialog {
public:
    SampleDialog() : Dialog(kTemplate) {
        OnClicked(IDC_FLAG, [this] { ++clicks; });
        OnSelChange(IDC_MODE, [this] { ++selectionChanges; });
    }
    void OnTimer(int id) override { timerIds << id; }
    void EndWith(int result) { EndDialog(result); }

    QString name;
    int flag = 0;
    int choice = -1;
    int other = -1;
    QString mode;
    int clicks = 0;
    int selectionChanges = 0;
    int oks = 0;
    QList<int> timerIds;

protected:
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, IDC_NAME, name);
        DDV_MaxChars(dx, name, 4);
        DDX_Check(dx, IDC_FLAG, flag);
        DDX_Radio(dx, IDC_FIRST, choice);
        DDX_Radio(dx, IDC_OTHER_FIRST, other);
        DDX_CBString(dx, IDC_MODE, mode);
    }
    void OnOK() override {
        ++oks;
        Dialog::OnOK();
    }
};

QRadioButton* Radio(Dialog& dialog, int id) {
    return qobject_cast<QRadioButton*>(dialog.Control(id));
}

} // namespace

class DialogToolkitTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_boxes.clear();
        SetMessageBoxResponder([this](QWidget*, const QString& text, const QString& caption) {
            m_boxes << caption + QStringLiteral(": ") + text;
        });
    }
    void cleanup() { SetMessageBoxResponder({}); }

    void controlsFromTemplate();
    void exchangeBothWays();
    void radioGroupsEndAtStaticText();
    void tooLongTextFailsExchangeWithMessage();
    void typingLimitKeepsLongerProgramText();
    void comboSelectionFollowsList();
    void routesByControlId();
    void timersArriveWithTheirIds();
    void timerDueWhileHandlerWaitsFiresOnceAfterIt();
    void enterActsAsOkWithoutDefaultButton();
    void childPageLeavesEnterAndEscToItsWindow();
    void multiLineEditLeavesTabAndEnterToDialog();
    void multiLineEditBreaksLinesAtCrLfOnly_data();
    void multiLineEditBreaksLinesAtCrLfOnly();
    void focusGoesOnToFirstTabStop();

private:
    QStringList m_boxes;
};

void DialogToolkitTest::controlsFromTemplate() {
    SampleDialog dialog;
    QVERIFY(dialog.Create(nullptr));
    const DialogBaseUnits units = dialog.BaseUnits();
    QCOMPARE(dialog.size(),
             QSize(DialogUnitsToPixelsX(150, units), DialogUnitsToPixelsY(120, units)));
    QCOMPARE(dialog.Control(IDC_NAME)->geometry(), DialogUnitsToPixels(10, 10, 60, 12, units));
    QCOMPARE(qobject_cast<QLineEdit*>(dialog.Control(IDC_NAME))->alignment() & Qt::AlignHCenter,
             Qt::AlignHCenter);
    QVERIFY(!dialog.Control(IDC_GO)->isEnabled());
    QCOMPARE(dialog.GetDlgItem(IDC_GO).GetWindowText(), QStringLiteral("&Go"));
    QCOMPARE(dialog.Control(IDC_NAME)->accessibleName(), QStringLiteral("Name"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sample"));
    // Template order is the tab order.
    QCOMPARE(dialog.Control(IDC_NAME)->nextInFocusChain(), dialog.Control(IDC_FLAG));
}

void DialogToolkitTest::exchangeBothWays() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.name = QStringLiteral("ab");
    dialog.flag = 1;
    dialog.choice = 2;
    dialog.mode = QStringLiteral("beta");
    QVERIFY(dialog.UpdateData(false));
    QCOMPARE(dialog.GetDlgItem(IDC_NAME).GetWindowText(), QStringLiteral("ab"));
    QVERIFY(qobject_cast<QCheckBox*>(dialog.Control(IDC_FLAG))->isChecked());
    QVERIFY(Radio(dialog, IDC_THIRD)->isChecked());
    QCOMPARE(ComboBoxControl(dialog.GetDlgItem(IDC_MODE)).GetCurSel(), 1);

    dialog.GetDlgItem(IDC_NAME).SetWindowText(QStringLiteral("cd"));
    Radio(dialog, IDC_FIRST)->setChecked(true);
    QVERIFY(dialog.UpdateData(true));
    QCOMPARE(dialog.name, QStringLiteral("cd"));
    QCOMPARE(dialog.choice, 0);
    QCOMPARE(dialog.other, -1);
    QCOMPARE(dialog.mode, QStringLiteral("beta"));

    dialog.choice = -1;
    dialog.UpdateData(false);
    QVERIFY(!Radio(dialog, IDC_FIRST)->isChecked());
    dialog.UpdateData(true);
    QCOMPARE(dialog.choice, -1);
}

void DialogToolkitTest::radioGroupsEndAtStaticText() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    QCOMPARE(dialog.RadioGroup(IDC_FIRST).size(), size_t(3));
    QCOMPARE(dialog.RadioGroup(IDC_OTHER_FIRST).size(), size_t(2));
    // Checking in one group leaves the other as it is.
    QTest::mouseClick(Radio(dialog, IDC_SECOND), Qt::LeftButton);
    QTest::mouseClick(Radio(dialog, IDC_OTHER_SECOND), Qt::LeftButton);
    dialog.UpdateData(true);
    QCOMPARE(dialog.choice, 1);
    QCOMPARE(dialog.other, 1);
}

void DialogToolkitTest::tooLongTextFailsExchangeWithMessage() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.UpdateData(false);
    dialog.GetDlgItem(IDC_NAME).SetWindowText(QStringLiteral("toolong"));
    qobject_cast<QCheckBox*>(dialog.Control(IDC_FLAG))->setChecked(true);
    QVERIFY(!dialog.UpdateData(true));
    QCOMPARE(m_boxes, QStringList{"Talven: Please enter no more than 4 characters."});
    // Exchanged up to the failing value; the rest keep their old values.
    QCOMPARE(dialog.name, QStringLiteral("toolong"));
    QCOMPARE(dialog.flag, 0);
}

void DialogToolkitTest::typingLimitKeepsLongerProgramText() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(IDC_NAME));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abcdefg"));
    QCOMPARE(edit->text(), QStringLiteral("abcd"));
    dialog.name = QStringLiteral("longer text");
    dialog.UpdateData(false);
    QCOMPARE(edit->text(), QStringLiteral("longer text"));
}

void DialogToolkitTest::comboSelectionFollowsList() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    ComboBoxControl combo;
    combo.Attach(dialog.Control(IDC_MODE));
    QCOMPARE(combo.GetCount(), 2);
    combo.ResetContent();
    QCOMPARE(combo.AddString(QStringLiteral("one")), 0);
    QCOMPARE(combo.GetCurSel(), -1); // adding selects nothing
    QCOMPARE(combo.AddString(QStringLiteral("two")), 1);
    QCOMPARE(combo.SetCurSel(5), -1);
    QCOMPARE(combo.SetCurSel(1), 1);
    QCOMPARE(combo.GetCurSel(), 1);
    QCOMPARE(combo.GetWindowText(), QStringLiteral("two"));
    // Typing into the field leaves no item selected.
    combo.Combo()->lineEdit()->setFocus();
    QTest::keyClicks(combo.Combo()->lineEdit(), QStringLiteral("x"));
    QCOMPARE(combo.GetCurSel(), -1);
    QCOMPARE(combo.GetLBText(0), QStringLiteral("one"));
}

void DialogToolkitTest::routesByControlId() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    QTest::mouseClick(dialog.Control(IDC_FLAG), Qt::LeftButton);
    QCOMPARE(dialog.clicks, 1);
    // A click on a disabled button reaches no handler.
    QTest::mouseClick(dialog.Control(IDC_GO), Qt::LeftButton);
    auto* combo = qobject_cast<DropDownCombo*>(dialog.Control(IDC_MODE));
    emit combo->activated(1);
    QCOMPARE(dialog.selectionChanges, 1);
    // A program's change of the selection is no selection change of the operator's.
    combo->SetCurSel(0);
    QCOMPARE(dialog.selectionChanges, 1);
}

void DialogToolkitTest::timersArriveWithTheirIds() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.SetTimer(1, 10);
    QTRY_VERIFY(dialog.timerIds.size() >= 2);
    QVERIFY(dialog.timerIds.count(1) == dialog.timerIds.size());
    dialog.KillTimer(1);
    QVERIFY(!dialog.HasTimer(1));
    const int seen = int(dialog.timerIds.size());
    QTest::qWait(50);
    QCOMPARE(int(dialog.timerIds.size()), seen);
}

// A window timer never fires inside a handler that waits for the reader; however often it fell
// due meanwhile, it fires once as soon as that handler has returned.
void DialogToolkitTest::timerDueWhileHandlerWaitsFiresOnceAfterIt() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.SetTimer(1, 10);
    QTRY_VERIFY(!dialog.timerIds.isEmpty());

    // This test function plays the handler; the wait spans many of the timer's periods.
    dialog.timerIds.clear();
    const long result = WaitWithWindowsDrawn([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 7L;
    });
    QCOMPARE(result, 7L);
    QCOMPARE(dialog.timerIds, QList<int>());
    QVERIFY(!HandlerIsWaiting());

    QCoreApplication::sendPostedEvents();
    QCOMPARE(dialog.timerIds, QList<int>{1});
    dialog.KillTimer(1);
}

void DialogToolkitTest::enterActsAsOkWithoutDefaultButton() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Control(IDC_NAME)->setFocus();
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Return);
    QCOMPARE(dialog.oks, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    SampleDialog other;
    other.Create(nullptr);
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    QCOMPARE(other.oks, 0);
    QCOMPARE(other.result(), int(QDialog::Rejected));
    QVERIFY(!other.isVisible());
}

void DialogToolkitTest::childPageLeavesEnterAndEscToItsWindow() {
    SampleDialog window;
    window.Create(nullptr);
    window.show();
    SampleDialog page;
    page.Create(&window);
    page.show();
    page.Control(IDC_NAME)->setFocus();
    QTest::keyClick(page.Control(IDC_NAME), Qt::Key_Escape);
    QVERIFY(!page.isHidden());
    QVERIFY(!window.isVisible()); // the window took the Esc
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void DialogToolkitTest::multiLineEditLeavesTabAndEnterToDialog() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* notes = qobject_cast<MultiLineEdit*>(dialog.Control(IDC_NOTES));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("a"));
    QTest::keyClick(notes, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(notes, QStringLiteral("b"));
    QCOMPARE(notes->Text(), QStringLiteral("a\r\nb"));
    QCOMPARE(notes->LineCount(), 2);
    QTest::keyClick(notes, Qt::Key_Tab);
    QVERIFY(!notes->hasFocus());
    QCOMPARE(notes->Text(), QStringLiteral("a\r\nb"));
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    QCOMPARE(dialog.oks, 1);
}

void DialogToolkitTest::multiLineEditBreaksLinesAtCrLfOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines"); // as drawn
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b", ""};
    QTest::newRow("lone LF in front") << QStringLiteral("\nab\r\nc") << QStringList{"ab", "c"};
    QTest::newRow("lone CR and LF inside") << QStringLiteral("a\rb\nc") << QStringList{"abc"};
    QTest::newRow("CR before CR LF") << QStringLiteral("a\r\r\nb") << QStringList{"a", "b"};
}

void DialogToolkitTest::multiLineEditBreaksLinesAtCrLfOnly() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* notes = qobject_cast<MultiLineEdit*>(dialog.Control(IDC_NOTES));
    notes->SetText(text);
    QCOMPARE(notes->Text(), text);
    QCOMPARE(notes->LineCount(), int(lines.size()));
    // A lone CR or LF takes no room on its line.
    const QFontMetricsF metrics(notes->document()->defaultFont());
    QTextBlock block = notes->document()->firstBlock();
    for (const QString& line : lines) {
        QVERIFY(block.isValid());
        QCOMPARE(block.layout()->lineAt(0).naturalTextWidth(), metrics.horizontalAdvance(line));
        block = block.next();
    }
}

void DialogToolkitTest::focusGoesOnToFirstTabStop() {
    SampleDialog dialog;
    dialog.Create(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    SetDialogFocus(&dialog, Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), dialog.Control(IDC_NAME));
    // Disabled or hidden controls are passed by.
    dialog.Control(IDC_NAME)->setEnabled(false);
    dialog.Control(IDC_FLAG)->hide();
    SetDialogFocus(&dialog, Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), dialog.Control(IDC_FIRST));
}

QTEST_MAIN(DialogToolkitTest)
#include "tst_dialog_toolkit.moc"
