#include "page_driver.h"

#include "app/main_window.h"
#include "app/main_window_template.h"
#include "iso15693/iso15693_page_template.h"
#include "tests/support/tool_fixture.h"
#include "ui/drop_down_combo.h"
#include "ui/report_list_view.h"
#include "ui/widget_text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// Where a user clicks a control: the box of a check box or radio button (a wide control's middle
// may lie past its label), the middle of anything else.
void ClickWidget(QWidget* widget) {
    QPoint at = widget->rect().center();
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
        at.setX(qMin(6, widget->width() / 2));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

const QString kSentPrefix = QStringLiteral("--> ");
const QString kReceivedPrefix = QStringLiteral("<-- ");

// "01", length low byte, length high byte, "03", "04": the characters before the payload.
constexpr int kFrameHead = 10;
constexpr int kFrameTail = 4; // "0000"

// The envelope is whole and its length bytes count the frame's bytes.
bool IsHostFrame(const QString& frame) {
    if (frame.size() < kFrameHead + kFrameTail || !frame.startsWith(QLatin1String("01")) ||
        frame.mid(6, 4) != QLatin1String("0304") || !frame.endsWith(QLatin1String("0000")))
        return false;
    const QString length =
        QStringLiteral("%1").arg(frame.size() / 2, 4, 16, QLatin1Char('0')).toUpper();
    return frame.mid(2, 2) == length.mid(2, 2) && frame.mid(4, 2) == "0" + length.mid(1, 1);
}

} // namespace

PageDriver::PageDriver(MainWindow& window) : m_page(window.Tabs().Page(0)) {}

QWidget* PageDriver::Control(int id) const {
    QWidget* widget = m_page->Control(id);
    if (!widget)
        qFatal("the page has no control %d", id);
    return widget;
}

void PageDriver::Click(int id) {
    ClickWidget(Control(id));
}

void PageDriver::SetChecked(int id, bool checked) {
    if (IsChecked(id) != checked)
        Click(id);
}

bool PageDriver::IsChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked();
}

void PageDriver::Type(int id, const QString& text) {
    QWidget* widget = Control(id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    if (!edit)
        qFatal("control %d takes no typing", id);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString PageDriver::Text(int id) const {
    return WidgetText(Control(id));
}

bool PageDriver::IsEnabled(int id) const {
    return Control(id)->isEnabled();
}

bool PageDriver::Pick(int comboId, int index) {
    auto* combo = qobject_cast<QComboBox*>(Control(comboId));
    if (!combo || !combo->isEnabled() || index < 0 || index >= combo->count())
        return false;
    // Down the list from the top with the keyboard, then Return, as in the open list.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    return QTest::qWaitFor([list] { return !list->isVisible(); }) && combo->currentIndex() == index;
}

void PageDriver::SetProtocol() {
    Click(IDC_SET_PROTOCOL);
}

void PageDriver::Execute() {
    Click(IDC_EXECUTE);
}

bool PageDriver::SetUpAndInventory() {
    SetProtocol();
    ChooseCommand(IDC_INVENTORY);
    SetChecked(IDC_SELECT_FLAG, false);
    SetChecked(IDC_ADDRESSED_FLAG, false);
    Execute();
    return !Rows().isEmpty();
}

QList<ShownRow> PageDriver::Rows() const {
    auto* list = qobject_cast<ReportListView*>(Control(IDC_TAG_LIST));
    QList<ShownRow> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.append({list->GetItemText(row, 0), list->GetItemText(row, 1),
                     list->GetItemText(row, 2), list->GetItemText(row, 3)});
    return rows;
}

QStringList PageDriver::UidEntries() const {
    auto* combo = qobject_cast<QComboBox*>(Control(IDC_UID));
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

BoardScenario OneTag() {
    BoardScenario scenario;
    scenario.iso15693.push_back(BoardScenario::MakeTag(0xE007000012345678ull));
    return scenario;
}

MainWindow& OpenOverBoard(ToolFixture& tool, SimulatedBoard& board) {
    MainWindow& window = tool.CreateMainWindow();
    board.SetFaults(kBurstReplies);
    return window;
}

bool AgcShownOn(MainWindow& window) {
    return qobject_cast<QCheckBox*>(window.Control(IDC_AGC_ON))->isChecked();
}

bool MainChannelAmShownOn(MainWindow& window) {
    return qobject_cast<QCheckBox*>(window.Control(IDC_MAIN_CHANNEL_AM))->isChecked();
}

void ClickSwitch(MainWindow& window, int id) {
    ClickWidget(window.Control(id));
}

QStringList PayloadLines(const QStringList& texts) {
    QStringList lines;
    for (const QString& text : texts) {
        const QString frame = text.mid(kSentPrefix.size());
        if (text.startsWith(kSentPrefix) && IsHostFrame(frame))
            lines << kSentPrefix + frame.mid(kFrameHead, frame.size() - kFrameHead - kFrameTail);
        else
            lines << text;
    }
    return lines;
}

QStringList SentPayloads(const QStringList& texts) {
    QStringList payloads;
    for (const QString& line : PayloadLines(texts)) {
        if (line.startsWith(kSentPrefix))
            payloads << line.mid(kSentPrefix.size());
    }
    return payloads;
}

QString LastReply(const QStringList& texts) {
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        if (texts[i].startsWith(kReceivedPrefix))
            return texts[i].mid(kReceivedPrefix.size());
    }
    return QString();
}
