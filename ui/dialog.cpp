#include "dialog.h"

#include "control_builder.h"
#include "data_exchange.h"
#include "handler_wait.h"
#include "message_box.h"
#include "ways_out.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

namespace {

// A static text names the entry, combo box or list given its text as accessible name; screen
// readers find the pair through the label's buddy. On Linux that link is how a drop-down list is
// announced with its label, since its own name there is the item it shows.
void LinkLabelsToControls(const Dialog& dialog) {
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (const ControlSpec& spec : dialog.Template().controls) {
        QWidget* control = dialog.Control(spec.id);
        if (!spec.accessibleName || spec.kind == ControlKind::Label || !control)
            continue;
        const QString name = QString::fromUtf8(spec.accessibleName);
        for (QLabel* label : labels) {
            if (label->text() == name && !label->buddy()) {
                label->setBuddy(control);
                break;
            }
        }
    }
}

} // namespace

Dialog::Dialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

Dialog::~Dialog() = default;

bool Dialog::IsChild() const {
    return !isWindow();
}

int Dialog::DoModal() {
    if (!m_created && !Create(nullptr))
        return Rejected;
    return exec();
}

bool Dialog::Create(QWidget* parent) {
    if (m_created)
        return true;
    if (parent) {
        setParent(parent, Qt::Widget);
        hide();
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    }
    BuildControls();
    m_created = true;
    for (const Route& route : m_pendingRoutes)
        Connect(route);
    m_pendingRoutes.clear();
    for (auto& [id, active] : m_pendingWaysOut)
        AddWayOutControl(Control(id), std::move(active));
    m_pendingWaysOut.clear();
    OnInitDialog();
    return true;
}

void Dialog::BuildControls() {
    const QFont font = DialogFont();
    setFont(font);
    m_units = BaseUnitsOf(font);
    const QSize size(DialogUnitsToPixelsX(m_template.cx, m_units),
                     DialogUnitsToPixelsY(m_template.cy, m_units));
    if (IsChild())
        resize(size);
    else
        setFixedSize(size);
    if (m_template.caption && *m_template.caption)
        setWindowTitle(QString::fromUtf8(m_template.caption));

    int group = -1;
    QButtonGroup* buttons = nullptr;
    for (const ControlSpec& spec : m_template.controls) {
        // A group starts at a control marked so, and after every static text.
        if ((spec.style & kFirstOfGroup) || spec.kind == ControlKind::Label || group < 0) {
            m_radioGroups.emplace_back();
            group = int(m_radioGroups.size()) - 1;
            buttons = nullptr;
        }
        QWidget* widget = spec.kind == ControlKind::TabStrip ? CreateCustomControl(spec)
                                                             : BuildControl(spec, this, m_units);
        if (!widget)
            continue;
        if (spec.kind == ControlKind::TabStrip) {
            widget->setParent(this);
            widget->setGeometry(DialogUnitsToPixels(spec.x, spec.y, spec.cx, spec.cy, m_units));
            widget->setAccessibleName(AccessibleNameOf(spec));
            if (spec.style & kNoTabStop)
                widget->setFocusPolicy(Qt::ClickFocus);
            widget->show();
        }
        if (spec.id != kNoControlId)
            m_controls[spec.id] = widget;
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (!buttons) {
                buttons = new QButtonGroup(this);
            }
            buttons->addButton(radio);
            m_radioGroups[group].push_back(radio);
            if (spec.id != kNoControlId)
                m_radioGroupOfId[spec.id] = group;
        }
    }
    LinkLabelsToControls(*this);
}

QWidget* Dialog::CreateCustomControl(const ControlSpec&) {
    return nullptr;
}

QWidget* Dialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

std::vector<QRadioButton*> Dialog::RadioGroup(int firstId) const {
    const auto found = m_radioGroupOfId.find(firstId);
    if (found == m_radioGroupOfId.end())
        return {};
    const std::vector<QRadioButton*>& all = m_radioGroups[found->second];
    const QWidget* first = Control(firstId);
    auto start = std::find(all.begin(), all.end(), first);
    return {start, all.end()};
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.failed();
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(Accepted);
}

void Dialog::OnCancel() {
    EndDialog(Rejected);
}

void Dialog::EndDialog(int result) {
    done(result);
}

void Dialog::done(int result) {
    if (!IsChild()) {
        // A timer already due must not fire after the end, nor anything else of a page.
        for (Dialog* page : findChildren<Dialog*>())
            page->OnWindowEnded();
        OnWindowEnded();
    }
    QDialog::done(result);
}

void Dialog::OnWindowEnded() {
    for (const auto& [id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    m_timersDue.clear();
}

void Dialog::reject() {
    if (IsChild())
        return;
    OnCancel();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (IsChild() && (enter || key == Qt::Key_Escape)) {
        // Enter and Esc belong to the window the page sits in.
        event->ignore();
        return;
    }
    if (enter && event->modifiers() == Qt::NoModifier) {
        // A focused push button takes Enter, then the default button, else OK.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            if (focused->isEnabled())
                focused->click();
            return;
        }
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible()) {
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
        // No default button: Enter acts as OK.
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::MessageBox(const QString& text, const QString& caption) {
    ShowMessageBox(this, text, caption);
}

void Dialog::SetTimer(int id, int intervalMs) {
    KillTimer(id);
    m_timers[id] = startTimer(intervalMs, Qt::PreciseTimer);
}

void Dialog::KillTimer(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    killTimer(found->second);
    m_timers.erase(found);
    m_timersDue.erase(id);
}

void Dialog::OnTimer(int) {}

void Dialog::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            TimerFellDue(id);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void Dialog::TimerFellDue(int id) {
    // However often it falls due before it fires, it fires once.
    const bool first = m_timersDue.empty();
    m_timersDue.insert(id);
    if (first)
        PostDueTimers();
}

void Dialog::PostDueTimers() {
    // Fired from the event loop, never from within the timer's own event: a handler that waits
    // serves events, and its timer must be able to fall due again meanwhile.
    QMetaObject::invokeMethod(
        this, [this] { DeliverDueTimers(); }, Qt::QueuedConnection);
}

void Dialog::DeliverDueTimers() {
    if (m_timersDue.empty())
        return;
    if (HandlerIsWaiting()) {
        // Not inside a waiting handler: after it, or at its next wait.
        AfterHandlerWait(this, [this] { PostDueTimers(); });
        return;
    }
    const std::set<int> due = std::exchange(m_timersDue, {});
    for (int id : due) {
        if (HasTimer(id))
            DeliverTimer(id);
    }
}

void Dialog::DeliverTimer(int id) {
    // Input that came while the window thread was busy goes first, as it would before a
    // low-priority platform timer; the timer fires after it unless a handler killed it.
    if (m_deliveringTimer)
        return;
    m_deliveringTimer = true;
    QCoreApplication::processEvents();
    m_deliveringTimer = false;
    if (HasTimer(id))
        OnTimer(id);
}

void Dialog::OnClicked(int id, std::function<void()> handler) {
    Route route{id, false, std::move(handler)};
    if (m_created)
        Connect(route);
    else
        m_pendingRoutes.push_back(std::move(route));
}

void Dialog::OnSelChange(int id, std::function<void()> handler) {
    Route route{id, true, std::move(handler)};
    if (m_created)
        Connect(route);
    else
        m_pendingRoutes.push_back(std::move(route));
}

void Dialog::MarkWayOut(int id, std::function<bool()> active) {
    if (m_created)
        AddWayOutControl(Control(id), std::move(active));
    else
        m_pendingWaysOut.emplace_back(id, std::move(active));
}

void Dialog::Connect(const Route& route) {
    QWidget* control = Control(route.id);
    const auto handle = [this, control, handler = route.handler] { RunRoute(control, handler); };
    if (route.selectionChange) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::activated, this, handle);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, handle);
    }
}

void Dialog::RunRoute(QWidget* control, const std::function<void()>& handler) {
    if (!HandlerIsWaiting()) {
        handler();
        return;
    }
    // No handler of the tool runs inside another one's wait for the reader: a click that comes
    // then without going through the window system's input (an accessibility action, say) takes
    // effect once that handler is over, and ends its wait first when it is a way out.
    if (IsActiveWayOut(control))
        TakeWayOut();
    AfterHandlerWait(this, [this, control = QPointer<QWidget>(control), handler] {
        QMetaObject::invokeMethod(
            this, [this, control, handler] { RunRoute(control, handler); }, Qt::QueuedConnection);
    });
}
