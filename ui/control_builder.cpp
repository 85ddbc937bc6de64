#include "control_builder.h"

#include "drop_down_combo.h"
#include "fitted_indicator_style.h"
#include "group_frame.h"
#include "report_list_view.h"
#include "text_limit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QWidget* MakeEdit(const ControlSpec& spec, QWidget* parent) {
    if (spec.style & kMultiLine) {
        auto* edit = new MultiLineEdit(parent);
        edit->setVerticalScrollBarPolicy((spec.style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((spec.style & kHScroll) ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAlwaysOff);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    if (spec.style & kCentered)
        edit->setAlignment(Qt::AlignHCenter);
    return edit;
}

QWidget* MakeCombo(const ControlSpec& spec, QWidget* parent) {
    auto* combo = new DropDownCombo(parent);
    if (spec.items) {
        const QStringList items = QString::fromUtf8(spec.items).split(QLatin1Char('\n'));
        for (const QString& item : items)
            combo->AddString(item);
    }
    return combo;
}

QWidget* MakeIcon(const ControlSpec& spec, QWidget* parent, const QRect& rect) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(QApplication::windowIcon().pixmap(rect.size()));
    icon->setText(QString());
    Q_UNUSED(spec);
    return icon;
}

QWidget* MakeWidget(const ControlSpec& spec, QWidget* parent, const QRect& rect) {
    const QString text = QString::fromUtf8(spec.text ? spec.text : "");
    switch (spec.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // Only the template names a default button; Enter on a focused button is the
        // dialog's to route.
        button->setAutoDefault(false);
        button->setDefault(spec.style & kDefaultButton);
        return button;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, parent);
        box->setStyle(FittedIndicatorStyle::Instance());
        return box;
    }
    case ControlKind::RadioButton: {
        auto* button = new QRadioButton(text, parent);
        button->setStyle(FittedIndicatorStyle::Instance());
        return button;
    }
    case ControlKind::GroupBox: {
        auto* group = new GroupFrame(text, parent);
        // A frame drawn behind its neighbours; the controls inside it are its siblings.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Edit:
        return MakeEdit(spec, parent);
    case ControlKind::ComboBox:
        return MakeCombo(spec, parent);
    case ControlKind::ListView:
        return new ReportListView(parent);
    case ControlKind::Icon:
        return MakeIcon(spec, parent, rect);
    case ControlKind::TabStrip:
        return nullptr;
    }
    return nullptr;
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::Label && kind != ControlKind::Icon;
}

} // namespace

QString AccessibleNameOf(const ControlSpec& spec) {
    if (spec.accessibleName)
        return QString::fromUtf8(spec.accessibleName);
    QString name = QString::fromUtf8(spec.text ? spec.text : "");
    name.remove(QLatin1Char('&'));
    return name;
}

QWidget* BuildControl(const ControlSpec& spec, QWidget* parent, DialogBaseUnits units) {
    QRect rect = DialogUnitsToPixels(spec.x, spec.y, spec.cx, spec.cy, units);
    QWidget* widget = MakeWidget(spec, parent, rect);
    if (!widget)
        return nullptr;
    if (spec.kind == ControlKind::ComboBox) {
        // The template's height is that of the dropped list; the field keeps its own height.
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
        rect.setHeight(qMin(rect.height(), widget->sizeHint().height()));
    }
    widget->setGeometry(rect);
    // Controls with a text of their own are named by it, also after a relabel.
    if (spec.accessibleName)
        widget->setAccessibleName(QString::fromUtf8(spec.accessibleName));
    if (TakesFocus(spec.kind))
        widget->setFocusPolicy((spec.style & kNoTabStop) ? Qt::ClickFocus : Qt::StrongFocus);
    widget->setEnabled(!(spec.style & kDisabled));
    widget->setVisible(!(spec.style & kHidden));
    if (spec.kind == ControlKind::GroupBox)
        widget->lower();
    return widget;
}
