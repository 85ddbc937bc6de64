#include "ways_out.h"

#include "input_hold.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

struct WayOutControl {
    QPointer<QWidget> control;
    std::function<bool()> active;
};

std::vector<WayOutControl> g_controls;
std::vector<QPointer<QWidget>> g_windows;
std::function<void()> g_endWait;
std::function<void()> g_afterHandler;
// Taken since the last handler that waited.
bool g_taken = false;
// The control a held press landed on, for the release that makes it a click.
QPointer<QWidget> g_pressedOn;

QWidget* WidgetOf(QWindow* window) {
    if (!window)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

bool IsWayOutWindow(const QWidget* window) {
    for (const QPointer<QWidget>& candidate : g_windows) {
        if (candidate && candidate == window)
            return true;
    }
    return false;
}

// The active way-out control that is widget or holds it.
QWidget* WayOutControlAt(const QWidget* widget) {
    for (const WayOutControl& entry : g_controls) {
        QWidget* control = entry.control;
        if (!control || !widget || !control->isVisible() || !control->isEnabled())
            continue;
        if ((control == widget || control->isAncestorOf(widget)) && entry.active())
            return control;
    }
    return nullptr;
}

bool IsMnemonicOfWayOut(int key, Qt::KeyboardModifiers modifiers) {
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key)));
    for (const WayOutControl& entry : g_controls) {
        const auto* button = qobject_cast<const QAbstractButton*>(entry.control.data());
        if (button && QKeySequence::mnemonic(button->text()) == pressed && WayOutControlAt(button))
            return true;
    }
    return false;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool KeyIsWayOut(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != window)
        focus = nullptr;
    if (plain == Qt::NoModifier && (key == Qt::Key_Space || IsEnter(key)) && WayOutControlAt(focus))
        return true;
    if (plain == Qt::NoModifier && IsWayOutWindow(window)) {
        if (key == Qt::Key_Escape)
            return true;
        // A focused push button takes Enter itself; anywhere else Enter ends the window.
        if (IsEnter(key) && !qobject_cast<QPushButton*>(focus))
            return true;
    }
    return IsMnemonicOfWayOut(key, modifiers);
}

bool IsWayOut(const HeldInput& input) {
    QWidget* window = WidgetOf(input.window);
    if (!window)
        return false;
    switch (input.kind) {
    case HeldInput::Kind::Close:
        return IsWayOutWindow(window);
    case HeldInput::Kind::Press:
        g_pressedOn = input.button == Qt::LeftButton
                          ? WayOutControlAt(window->childAt(input.position.toPoint()))
                          : nullptr;
        return false;
    case HeldInput::Kind::Release: {
        QWidget* released = input.button == Qt::LeftButton
                                ? WayOutControlAt(window->childAt(input.position.toPoint()))
                                : nullptr;
        const bool click = released && released == g_pressedOn;
        g_pressedOn = nullptr;
        return click;
    }
    case HeldInput::Kind::KeyPress:
        return KeyIsWayOut(window, input.key, input.modifiers);
    case HeldInput::Kind::Other:
        break;
    }
    return false;
}

void WatchHeldInput(const HeldInput& input) {
    if (!IsWayOut(input) || g_taken)
        return;
    g_taken = true;
    if (g_endWait)
        g_endWait();
}

void HeldInputDelivered() {
    g_pressedOn = nullptr;
    if (!std::exchange(g_taken, false))
        return;
    if (g_afterHandler)
        g_afterHandler();
}

} // namespace

void AddWayOutControl(QWidget* control, std::function<bool()> active) {
    std::erase_if(g_controls, [](const WayOutControl& entry) { return !entry.control; });
    g_controls.push_back({control, std::move(active)});
}

void AddWayOutWindow(QWidget* window) {
    std::erase_if(g_windows, [](const QPointer<QWidget>& entry) { return !entry; });
    g_windows.emplace_back(window);
}

void SetWayOutActions(std::function<void()> endWait, std::function<void()> afterHandler) {
    g_endWait = std::move(endWait);
    g_afterHandler = std::move(afterHandler);
    SetHeldInputWatcher(g_endWait ? WatchHeldInput : std::function<void(const HeldInput&)>());
    SetHeldInputDeliveredWatcher(g_endWait ? HeldInputDelivered : std::function<void()>());
}
