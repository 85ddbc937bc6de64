// The three dialog templates as laid out, and the widgets built from them.
#include "app/main_window.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/tool_fixture.h"
#include "ui/dialog_units.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTest>

namespace {

// Short names for the control kinds keep each row of kLayout on one line; kNone stands for a
// control with no id, as most labels and group frames have.
constexpr ControlKind kTab = ControlKind::TabStrip;
constexpr ControlKind kPush = ControlKind::PushButton;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kGroup = ControlKind::GroupBox;
constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kCombo = ControlKind::ComboBox;
constexpr ControlKind kList = ControlKind::ListView;
constexpr int kNone = kNoControlId;

// The style bits that change how a control behaves; frames and edges are left out.
constexpr unsigned kBehaviourBits = kFirstOfGroup | kDisabled | kHidden | kNoTabStop | kCentered |
                                    kMultiLine | kVScroll | kHScroll | kDefaultButton;
// kEntry is the style of the small entry fields: centred text and disabled in the template.
// kIdList is the multi-line, vertically scrolling edit that template 135 uses for its lists of
// found ids.
constexpr unsigned kEntry = kCentered | kDisabled;
constexpr unsigned kIdList = kMultiLine | kVScroll;

// One expected control: its template, id, kind, text, rectangle in dialog units (x, y, width cx,
// height cy) and only its behaviour bits. These are compared with spec.style masked by
// kBehaviourBits, so frame and edge bits never appear here.
struct LayoutRow {
    int templateId;
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    unsigned style;
};

// The windows as designed, control by control in tab order.
constexpr LayoutRow kLayout[] = {
    {102, 1000, kTab, "", 5, 0, 430, 257, kNoTabStop},
    {102, 1006, kPush, "E&xit", 480, 315, 43, 13, 0},
    {102, 1012, kEdit, "", 5, 264, 465, 70, kMultiLine | kVScroll | kHScroll},
    {102, 1208, kCheck, "Main channel AM", 451, 44, 71, 10, 0},
    {102, 1209, kCheck, "AGC on", 451, 29, 41, 10, 0},
    {102, kNone, kGroup, "Special functions", 441, 14, 85, 64, 0},
    {102, 1214, kCheck, "Enable TRF7961", 451, 59, 70, 10, 0},
    {102, 1004, kEdit, "", 469, 102, 32, 13, kEntry},
    {102, 1005, kPush, "Select Port", 463, 119, 43, 13, kDisabled},
    {102, 1008, kPush, "Clear Log", 480, 298, 43, 13, 0},
    {102, kNone, kGroup, "Com Port", 441, 87, 85, 52, 0},

    {129, kNone, kGroup, "Commands", 5, 5, 105, 233, 0},
    {129, 1031, kRadio, "Inventory", 15, 15, 80, 10, kFirstOfGroup},
    {129, 1032, kRadio, "Read Single Block", 15, 30, 85, 8, 0},
    {129, 1033, kRadio, "Write Single Block", 15, 45, 85, 8, 0},
    {129, 1034, kRadio, "Lock Block", 15, 60, 85, 8, 0},
    {129, 1035, kRadio, "Read Multiple Blocks", 15, 75, 85, 8, 0},
    {129, 1037, kRadio, "Write Multiple Blocks", 15, 90, 85, 8, 0},
    {129, 1038, kRadio, "Stay Quiet", 15, 105, 85, 8, 0},
    {129, 1039, kRadio, "Select", 15, 120, 85, 8, 0},
    {129, 1040, kRadio, "Reset to Ready", 15, 135, 85, 8, 0},
    {129, 1041, kRadio, "Write AFI", 15, 150, 85, 8, 0},
    {129, 1042, kRadio, "Lock AFI", 15, 165, 85, 8, 0},
    {129, 1043, kRadio, "Write DSFID", 15, 180, 85, 8, 0},
    {129, 1044, kRadio, "Lock DSFID", 15, 195, 85, 8, 0},
    {129, 1046, kRadio, "Get System Info", 15, 210, 85, 8, 0},
    {129, 1047, kRadio, "Get Mult.Blk.Sel Status", 15, 225, 90, 8, 0},
    {129, kNone, kLabel, "(First) Block Number", 125, 139, 64, 8, 0},
    {129, kNone, kLabel, "Number of Blocks", 132, 155, 57, 8, 0},
    {129, kNone, kLabel, "AFI", 175, 203, 12, 8, 0},
    {129, kNone, kLabel, "Data", 172, 172, 16, 8, 0},
    {129, kNone, kLabel, "DSFID", 167, 187, 22, 8, 0},
    {129, kNone, kLabel, "UID", 175, 124, 14, 8, 0},
    {129, kNone, kLabel, "Data Coding Mode", 218, 15, 60, 12, 0},
    {129, 1049, kCombo, "", 220, 25, 55, 45, kVScroll | kNoTabStop},
    {129, kNone, kGroup, "Tag Flags", 115, 5, 95, 90, 0},
    {129, 1056, kCheck, "Double Sub-carrier", 130, 20, 75, 10, 0},
    {129, 1057, kCheck, "High Data Rate", 130, 35, 65, 10, 0},
    {129, 1059, kCheck, "Select", 130, 50, 70, 8, 0},
    {129, 1060, kCheck, "Addresssed", 130, 63, 53, 10, 0},
    {129, 1061, kCheck, "Option", 130, 78, 37, 10, 0},
    {129, 1062, kEdit, "", 195, 186, 24, 12, kEntry},
    {129, 1063, kEdit, "", 195, 201, 24, 12, kEntry},
    {129, 1065, kEdit, "", 195, 170, 220, 12, kDisabled},
    {129, 1066, kEdit, "", 195, 153, 25, 12, kEntry},
    {129, 1067, kEdit, "", 195, 138, 25, 12, kEntry},
    {129, 1068, kCombo, "", 195, 121, 89, 140, kVScroll | kDisabled},
    {129, kNone, kGroup, "Tag Data", 115, 109, 305, 110, 0},
    {129, 1071, kPush, "Set Protocol", 222, 77, 50, 14, 0},
    {129, 1072, kPush, "Execute", 370, 224, 50, 14, 0},
    {129, 1106, kEdit, "", 290, 122, 15, 12, kEntry},
    {129, kNone, kLabel, "Number of Blocks", 326, 128, 57, 8, 0},
    {129, kNone, kLabel, "Block Size", 349, 142, 34, 8, 0},
    {129, 1126, kEdit, "", 386, 126, 21, 12, kEntry},
    {129, 1127, kEdit, "", 386, 141, 21, 12, kEntry},
    {129, kNone, kGroup, "Tag Info", 320, 114, 95, 45, 0},
    {129, 1220, kRadio, "Full Power", 223, 47, 49, 10, kFirstOfGroup},
    {129, 1221, kRadio, "Half Power", 223, 61, 51, 10, 0},
    {129, 1207, kList, "", 285, 10, 135, 95, 0},

    {135, 1190, kGroup, "14443B", 110, 120, 65, 105, 0},
    {135, 1128, kPush, "Run", 373, 225, 50, 14, 0},
    {135, kNone, kGroup, "15693", 5, 5, 100, 220, 0},
    {135, kNone, kLabel, "Count", 10, 20, 20, 8, 0},
    {135, kNone, kLabel, "UIDs", 10, 35, 17, 8, 0},
    {135, 1129, kEdit, "", 40, 19, 24, 12, kCentered},
    {135, 1130, kEdit, "", 10, 45, 90, 175, kIdList},
    {135, 1189, kLabel, "Count", 115, 135, 20, 8, 0},
    {135, 1188, kLabel, "PUPIs", 115, 150, 21, 8, 0},
    {135, 1186, kEdit, "", 145, 135, 20, 14, 0},
    {135, 1187, kEdit, "", 115, 160, 55, 60, kIdList},
    {135, 1199, kLabel, "Count", 115, 20, 20, 8, 0},
    {135, 1200, kLabel, "UIDs", 115, 34, 17, 8, 0},
    {135, 1201, kEdit, "", 145, 20, 20, 14, 0},
    {135, 1202, kEdit, "", 115, 44, 110, 61, kIdList},
    {135, 1204, kGroup, "14443A", 110, 5, 120, 105, 0},
    {135, 1277, kLabel, "o", 10, 230, 47, 8, kHidden},
    {135, 1000, kCheck, "Select All", 60, 230, 45, 10, 0},
    {135, 1001, kCheck, "", 95, 10, 16, 8, 0},
    {135, 1002, kCheck, "", 220, 10, 8, 8, 0},
    {135, 1010, kCheck, "", 165, 125, 8, 8, 0},
};

// Linear search of Templates() by id. It returns null when no template has that id, and callers
// turn that into a QVERIFY failure.
const DialogTemplate* TemplateWithId(int templateId) {
    for (const DialogTemplate* dialogTemplate : Templates()) {
        if (dialogTemplate->id == templateId)
            return dialogTemplate;
    }
    return nullptr;
}

// Group frames, labels and icons never take focus, so their kNoTabStop bit is not compared with
// the widget's focus policy.
bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::Label && kind != ControlKind::Icon;
}

// The template control a focused widget belongs to, or null.
const ControlSpec* OwningControl(MainWindow& window, QWidget* focused) {
    // The pages first: their controls lie inside the main window's tab strip.
    QList<Dialog*> dialogs = TemplateDialogs(window);
    // Later dialogs are searched first. A page lies inside the main window's tab strip, so without
    // this order a focused widget on a page would match the tab strip, its ancestor, and be
    // reported under the wrong control.
    std::reverse(dialogs.begin(), dialogs.end());
    for (Dialog* dialog : dialogs) {
        const std::span<const ControlSpec> controls = dialog->Template().controls;
        for (qsizetype i = 0; i < qsizetype(controls.size()); ++i) {
            QWidget* widget = WidgetOfControl(*dialog, i);
            // A match is the widget itself or any widget inside it, so focus on a child of a
            // control's widget still counts as that control.
            if (widget && (widget == focused || widget->isAncestorOf(focused)))
                return &controls[size_t(i)];
        }
    }
    return nullptr;
}

// Name used in tour lists and failure messages: "id text" for a template control, e.g. "1006
// E&xit", or the widget's class name when no template control owns it.
QString ControlName(const ControlSpec* control, QWidget* focused) {
    if (!control)
        return QString::fromLatin1(focused->metaObject()->className());
    return QStringLiteral("%1 %2").arg(control->id).arg(QString::fromUtf8(control->text));
}

// Where the Tab key takes the focus, from the Exit button on.
struct TabTour {
    // Each control focused after each press, in order and with repeats kept; the tests look
    // entries up with contains().
    QStringList visited;
    QStringList keptFocus;      // controls a Tab press did not leave
    QStringList withoutTabStop; // controls Tab reached that have no tab stop
};

// Starts on Exit (1006) and presses Tab at most 80 times, so the loop ends even though the focus
// chain cycles. A short chain is walked round more than once, and only the two problem lists are
// deduplicated at the end.
TabTour TakeTabTour(MainWindow& window) {
    TabTour tour;
    window.Control(1006)->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 80; ++press) {
        QWidget* focused = QApplication::focusWidget();
        // Nothing has focus, so there is nothing to press Tab on.
        if (!focused)
            break;
        QTest::keyClick(focused, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Tab left focus where it was. The widget is recorded, and focus is moved by hand to the
        // next visible, enabled widget in the focus chain that accepts Tab focus. If no other
        // widget qualifies, the walk stops back at focused.
        if (now == focused) {
            // Passed on by hand, so the rest of the tour still shows.
            tour.keptFocus << ControlName(OwningControl(window, focused), focused);
            now = focused->nextInFocusChain();
            while (now != focused &&
                   !((now->focusPolicy() & Qt::TabFocus) && now->isVisible() && now->isEnabled()))
                now = now->nextInFocusChain();
            now->setFocus(Qt::TabFocusReason);
        }
        // A widget that Tab reached counts as a stop it should have skipped when no template
        // control owns it or its control carries kNoTabStop.
        const ControlSpec* control = OwningControl(window, now);
        tour.visited << ControlName(control, now);
        if (!control || (control->style & kNoTabStop))
            tour.withoutTabStop << ControlName(control, now);
    }
    tour.keptFocus.removeDuplicates();
    tour.withoutTabStop.removeDuplicates();
    return tour;
}

// What a widget paints, wherever it lies: painting outside the widget is cut off on screen.
QRect PaintedArea(QWidget* widget) {
    // Recording into a QPicture keeps drawing that falls outside the widget's rect, which the
    // screen would clip. The painter must end before the picture's bounding rectangle is read.
    QPicture picture;
    QPainter painter(&picture);
    widget->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return picture.boundingRect();
}

// True when inner's template rectangle lies wholly inside outer's, edges included, both in dialog
// units. For example, radio 1031 at (15,15,80,10) lies within the Commands group at (5,5,105,233).
bool Within(const ControlSpec& inner, const ControlSpec& outer) {
    return QRect(outer.x, outer.y, outer.cx, outer.cy)
        .contains(QRect(inner.x, inner.y, inner.cx, inner.cy));
}

} // namespace

// Checks the templates against kLayout, then the widgets built from them for geometry, states, tab
// order and painting.
class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void templateFollowsLayout_data();
    void templateFollowsLayout();
    void templatesHaveNoOtherControls();
    void widgetBuiltFromTemplate_data();
    void widgetBuiltFromTemplate();
    void tabKeyMovesFocusOn();
    void tabKeySkipsControlsWithoutTabStop();
    void indicatorsDrawnWithinTheirControls();
    void groupFramesRunThroughTheirTitles();
};

// One data row per kLayout entry. Its name holds the template id, the position within that
// template, the control id and the text; for example, the second row of template 129 reads "129 #1
// 1031 Inventory".
void LayoutTest::templateFollowsLayout_data() {
    QTest::addColumn<int>("row");
    QMap<int, int> indexInTemplate;
    for (int row = 0; row < int(std::size(kLayout)); ++row) {
        const LayoutRow& expected = kLayout[row];
        const int index = indexInTemplate[expected.templateId]++;
        QTest::addRow("%d #%d %d %s", expected.templateId, index, expected.id, expected.text)
            << row;
    }
}

// The template spec is found by position: index counts the earlier kLayout rows of the same
// template. For example, Exit (1006) has one earlier 102 row, so it is index 1. kLayout must
// therefore list each template's controls in the template's own order.
void LayoutTest::templateFollowsLayout() {
    QFETCH(int, row);
    const LayoutRow& expected = kLayout[row];
    const DialogTemplate* dialogTemplate = TemplateWithId(expected.templateId);
    QVERIFY(dialogTemplate);
    int index = 0;
    for (int earlier = 0; earlier < row; ++earlier)
        index += kLayout[earlier].templateId == expected.templateId ? 1 : 0;
    // Guards the index before the controls span is read, so a template shorter than kLayout fails
    // instead of reading past its end.
    QVERIFY(index < int(dialogTemplate->controls.size()));
    const ControlSpec& spec = dialogTemplate->controls[size_t(index)];
    QCOMPARE(spec.id, expected.id);
    QCOMPARE(int(spec.kind), int(expected.kind));
    QCOMPARE(QString::fromUtf8(spec.text), QString::fromUtf8(expected.text));
    QCOMPARE(QRect(spec.x, spec.y, spec.cx, spec.cy),
             QRect(expected.x, expected.y, expected.cx, expected.cy));
    // Only behaviour bits are compared, so frame and edge styles may differ freely.
    QCOMPARE(spec.style & kBehaviourBits, expected.style);
}

// Template sizes are in dialog units. Because templateFollowsLayout matches rows by position,
// equal counts here mean a template holds nothing beyond its kLayout rows; for example, 102 must
// have exactly 11 controls.
void LayoutTest::templatesHaveNoOtherControls() {
    const QList<QPair<int, QSize>> dialogs = {
        {102, {533, 341}}, {129, {421, 276}}, {135, {425, 246}}};
    for (const auto& [templateId, size] : dialogs) {
        const DialogTemplate* dialogTemplate = TemplateWithId(templateId);
        QVERIFY(dialogTemplate);
        QCOMPARE(QSize(dialogTemplate->cx, dialogTemplate->cy), size);
        const auto rows =
            std::count_if(std::begin(kLayout), std::end(kLayout),
                          [&](const LayoutRow& row) { return row.templateId == templateId; });
        QCOMPARE(qsizetype(dialogTemplate->controls.size()), qsizetype(rows));
    }
}

// Rows come from AddControlRows, which supplies the templateId and index columns fetched below.
void LayoutTest::widgetBuiltFromTemplate_data() {
    AddControlRows();
}

void LayoutTest::widgetBuiltFromTemplate() {
    QFETCH(int, templateId);
    QFETCH(int, index);
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced()); // found at the first port tried
    MainWindow& window = tool.CreateMainWindow();
    Dialog* dialog = TemplateDialog(window, templateId);
    QVERIFY(dialog);
    const ControlSpec& spec = dialog->Template().controls[size_t(index)];
    QWidget* widget = WidgetOfControl(*dialog, index);
    QVERIFY(widget);
    QVERIFY(IsOfKind(widget, spec));
    // Each control is a direct child of its dialog, so its geometry is in the dialog's coordinates
    // and comparable with the converted template rectangle.
    QCOMPARE(widget->parentWidget(), static_cast<QWidget*>(dialog));

    // Converted with the dialog's own base units, so the expected pixels follow the font the
    // dialog uses.
    QRect expected = DialogUnitsToPixels(spec.x, spec.y, spec.cx, spec.cy, dialog->BaseUnits());
    // The template gives a combo box the height of its dropped list.
    if (spec.kind == ControlKind::ComboBox)
        expected.setHeight(widget->sizeHint().height());
    QCOMPARE(widget->geometry(), expected);
    // Disabled and hidden template bits must reach the widget. Visibility is checked relative to
    // the dialog, so a page that is not shown does not hide its controls from this check.
    QCOMPARE(widget->isEnabled(), !(spec.style & kDisabled));
    QCOMPARE(widget->isVisibleTo(dialog), !(spec.style & kHidden));
    if (TakesFocus(spec.kind))
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), !(spec.style & kNoTabStop));
}

// Fails with a list of every control where a Tab press left focus in place.
void LayoutTest::tabKeyMovesFocusOn() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const TabTour tour = TakeTabTour(window);
    QVERIFY2(tour.keptFocus.isEmpty(), qPrintable(tour.keptFocus.join(QStringLiteral(", "))));
}

// Tab must reach Exit, Main channel AM and Clear Log on the main window. It must never land on a
// widget without a template control or on a control marked kNoTabStop.
void LayoutTest::tabKeySkipsControlsWithoutTabStop() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(9, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const TabTour tour = TakeTabTour(window);
    for (const char* expected : {"1006 E&xit", "1208 Main channel AM", "1008 Clear Log"})
        QVERIFY2(tour.visited.contains(QString::fromUtf8(expected)),
                 qPrintable(tour.visited.join(", ")));
    QVERIFY2(tour.withoutTabStop.isEmpty(),
             qPrintable(tour.withoutTabStop.join(QStringLiteral(", "))));
}

// Every check box and radio button is checked, then painted into a picture. Any drawing outside
// widget->rect() is listed by its row name. Unlike the other window tests, no board is added here.
void LayoutTest::indicatorsDrawnWithinTheirControls() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = tool.CreateMainWindow();
    QStringList cut;
    for (Dialog* dialog : TemplateDialogs(window)) {
        const std::span<const ControlSpec> controls = dialog->Template().controls;
        for (qsizetype i = 0; i < qsizetype(controls.size()); ++i) {
            const ControlKind kind = controls[size_t(i)].kind;
            if (kind != kCheck && kind != kRadio)
                continue;
            QWidget* widget = WidgetOfControl(*dialog, i);
            // Checked, so the mark is drawn too.
            qobject_cast<QAbstractButton*>(widget)->setChecked(true);
            // Painted area beyond the widget's own rectangle would be cut off on screen.
            if (!widget->rect().contains(PaintedArea(widget)))
                cut << QString::fromUtf8(ControlRowName(dialog->Template(), i));
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

// The frame's top line must lie in the upper half of the title's height. For example, with
// titleHeight 13 the line may be at 1 to 6.
void LayoutTest::groupFramesRunThroughTheirTitles() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = tool.CreateMainWindow();
    for (Dialog* dialog : TemplateDialogs(window)) {
        const std::span<const ControlSpec> controls = dialog->Template().controls;
        for (qsizetype g = 0; g < qsizetype(controls.size()); ++g) {
            const ControlSpec& group = controls[size_t(g)];
            if (group.kind != kGroup)
                continue;
            const QByteArray name = ControlRowName(dialog->Template(), g);
            QWidget* frame = WidgetOfControl(*dialog, g);
            const int titleHeight = frame->fontMetrics().height();
            // The frame's top line runs through the title, at the top of the rectangle.
            const int line = PaintedArea(frame).top();
            QVERIFY2(line > 0 && line < titleHeight / 2 + 1, name.constData());
            // Rendered on a transparent image, so any pixel with alpha above zero is painted.
            QImage image(frame->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            frame->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            bool titleAbove = false;
            bool titleBelow = false;
            for (int y = 0; y < titleHeight; ++y) {
                // Columns 2 to width-3 skip the frame's side lines, so within the top titleHeight
                // rows only the title and the top line remain. The title must have pixels above
                // the line and more than one pixel below it; this proves the line crosses the
                // text.
                for (int x = 2; x < image.width() - 2; ++x) {
                    if (qAlpha(image.pixel(x, y)) == 0)
                        continue;
                    titleAbove = titleAbove || y < line;
                    titleBelow = titleBelow || y > line + 1;
                }
            }
            QVERIFY2(titleAbove && titleBelow, name.constData());
            // The controls of the group lie below the line, where the template puts them.
            for (qsizetype i = 0; i < qsizetype(controls.size()); ++i) {
                if (i == g || !Within(controls[size_t(i)], group))
                    continue;
                QWidget* inside = WidgetOfControl(*dialog, i);
                // An enclosed control starts below the line's two-pixel band. The band's position
                // is taken in dialog coordinates by adding the frame's own top.
                QVERIFY2(inside->geometry().top() > frame->geometry().top() + line + 1,
                         ControlRowName(dialog->Template(), i).constData());
            }
        }
    }
}

QTEST_MAIN(LayoutTest)
#include "tst_app_layout.moc"
