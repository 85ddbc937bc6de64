#include "template_controls.h"

#include "app/main_window.h"
#include "app/main_window_template.h"
#include "app/page_tabs.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "ui/drop_down_combo.h"
#include "ui/report_list_view.h"
#include "ui/text_limit.h"
#include "ui/widget_text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

QList<Dialog*> TemplateDialogs(MainWindow& window) {
    return {&window, window.Tabs().Page(0), window.Tabs().Page(1)};
}

Dialog* TemplateDialog(MainWindow& window, int templateId) {
    for (Dialog* dialog : TemplateDialogs(window)) {
        if (dialog->Template().id == templateId)
            return dialog;
    }
    return nullptr;
}

QList<const DialogTemplate*> Templates() {
    return {&kMainWindowTemplate, &kIso15693PageTemplate, &kTagFinderPageTemplate};
}

bool IsOfKind(const QWidget* widget, const ControlSpec& spec) {
    switch (spec.kind) {
    case ControlKind::PushButton:
        return qobject_cast<const QPushButton*>(widget) != nullptr;
    case ControlKind::CheckBox:
        return qobject_cast<const QCheckBox*>(widget) != nullptr;
    case ControlKind::RadioButton:
        return qobject_cast<const QRadioButton*>(widget) != nullptr;
    case ControlKind::GroupBox:
        return qobject_cast<const QGroupBox*>(widget) != nullptr;
    case ControlKind::Label:
    case ControlKind::Icon:
        return qobject_cast<const QLabel*>(widget) != nullptr;
    case ControlKind::Edit:
        if (spec.style & kMultiLine)
            return qobject_cast<const MultiLineEdit*>(widget) != nullptr;
        return qobject_cast<const QLineEdit*>(widget) != nullptr;
    case ControlKind::ComboBox: {
        const auto* combo = qobject_cast<const DropDownCombo*>(widget);
        return combo && combo->isEditable();
    }
    case ControlKind::ListView:
        return qobject_cast<const ReportListView*>(widget) != nullptr;
    case ControlKind::TabStrip:
        return qobject_cast<const PageTabs*>(widget) != nullptr;
    }
    return false;
}

QWidget* WidgetOfControl(const Dialog& dialog, qsizetype index) {
    const std::span<const ControlSpec> controls = dialog.Template().controls;
    const ControlSpec& spec = controls[size_t(index)];
    if (spec.id != kNoControlId)
        return dialog.Control(spec.id);
    const QString text = QString::fromUtf8(spec.text);
    int occurrence = 0;
    for (qsizetype i = 0; i < index; ++i) {
        const ControlSpec& earlier = controls[size_t(i)];
        if (earlier.id == kNoControlId && earlier.kind == spec.kind &&
            QString::fromUtf8(earlier.text) == text)
            ++occurrence;
    }
    // Children keep their creation order, except group boxes, which are lowered behind their
    // neighbours; no two id-less group boxes share a title.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        bool hasId = false;
        for (const ControlSpec& other : controls)
            hasId = hasId || (other.id != kNoControlId && dialog.Control(other.id) == child);
        if (hasId || !IsOfKind(child, spec) || WidgetText(child) != text)
            continue;
        if (occurrence-- == 0)
            return child;
    }
    return nullptr;
}

QByteArray ControlRowName(const DialogTemplate& dialogTemplate, qsizetype index) {
    const ControlSpec& spec = dialogTemplate.controls[size_t(index)];
    QString name = QStringLiteral("%1 #%2 ").arg(dialogTemplate.id).arg(index);
    name += spec.id == kNoControlId ? QStringLiteral("-") : QString::number(spec.id);
    const QString text = QString::fromUtf8(spec.text);
    if (!text.isEmpty())
        name += QLatin1Char(' ') + text;
    return name.toUtf8();
}

void AddControlRows() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("index");
    for (const DialogTemplate* dialogTemplate : Templates()) {
        for (qsizetype i = 0; i < qsizetype(dialogTemplate->controls.size()); ++i)
            QTest::newRow(ControlRowName(*dialogTemplate, i).constData())
                << dialogTemplate->id << int(i);
    }
}

void ClickControl(QWidget* widget) {
    QPoint at = widget->rect().center();
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
        at.setX(qMin(6, widget->width() / 2));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}
