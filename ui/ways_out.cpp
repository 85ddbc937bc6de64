#include "ways_out.h"

#include "handler_wait.h"
#include "input_hold.h"
#include "ui_state.h"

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

// A button's mnemonic presses it at once instead of after a short animation, so that nothing, a
// search tick least of all, can come between a way out taken by its key and its click.
class ImmediateMnemonic : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || event->type() != QEvent::Shortcut || !button->isEnabled())
            return false;
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

std::vector<WayOutControl> g_controls;
std::vector<QPointer<QWidget>> g_windows;
std::function<void()> g_endWait;
std::function<void()> g_afterHandler;
// Taken since the last handler that waited.
bool g_taken = false;
// The control a held press landed on, for the release that makes it a click.
QPointer<QWidget> g_pressedOn;
// The control Space went down on: a button clicks when Space comes up again.
QPointer<QWidget> g_spaceDownOn;

const LibraryGlobals kWaysOutGlobals{
    StateOf(kUiLibrary, "g_controls", g_controls),
    StateOf(kUiLibrary, "g_windows", g_windows),
    StateOf(kUiLibrary, "g_endWait", g_endWait),
    StateOf(kUiLibrary, "g_afterHandler", g_afterHandler),
    StateOf(kUiLibrary, "g_taken", g_taken),
    StateOf(kUiLibrary, "g_pressedOn", g_pressedOn),
    StateOf(kUiLibrary, "g_spaceDownOn", g_spaceDownOn),
};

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

// A mnemonic presses its button only while the button's window is the active one: with no
// window active (a box just closed and nothing activated the window again), Alt+X does nothing.
bool IsMnemonicOfWayOut(int key, Qt::KeyboardModifiers modifiers) {
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key)));
    for (const WayOutControl& entry : g_controls) {
        const auto* button = qobject_cast<const QAbstractButton*>(entry.control.data());
        if (button && button->window() == QApplication::activeWindow() &&
            QKeySequence::mnemonic(button->text()) == pressed && WayOutControlAt(button))
            return true;
    }
    return false;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key goes to the focus widget of the window it is for, active or not.
bool KeyIsWayOut(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    QWidget* focus = window->focusWidget();
    if (plain == Qt::NoModifier && key == Qt::Key_Space) {
        g_spaceDownOn = WayOutControlAt(focus);
        if (g_spaceDownOn)
            return false;
    }
    if (plain == Qt::NoModifier && IsEnter(key) && WayOutControlAt(focus))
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
        return !input.autoRepeat && KeyIsWayOut(window, input.key, input.modifiers);
    case HeldInput::Kind::KeyRelease: {
        if (input.key != Qt::Key_Space || input.autoRepeat)
            return false;
        // Down since a wait before this one, or held down in this one.
        QWidget* released = WayOutControlAt(window->focusWidget());
        const auto* button = qobject_cast<QAbstractButton*>(released);
        const bool click = released && (released == g_spaceDownOn || (button && button->isDown()));
        g_spaceDownOn = nullptr;
        return click;
    }
    case HeldInput::Kind::Other:
        break;
    }
    return false;
}

// Undone when the handler is over, or earlier when input held during its wait is about to be
// delivered: no input may meet a wait ended for another.
void GiveWayOutBack() {
    g_pressedOn = nullptr;
    g_spaceDownOn = nullptr;
    if (!std::exchange(g_taken, false))
        return;
    if (g_afterHandler)
        g_afterHandler();
}

void Take() {
    if (g_taken || !g_endWait)
        return;
    g_taken = true;
    g_endWait();
    AfterWaitingHandler(GiveWayOutBack);
}

void WatchHeldInput(const HeldInput& input) {
    if (IsWayOut(input))
        Take();
}

} // namespace

void AddWayOutControl(QWidget* control, std::function<bool()> active) {
    std::erase_if(g_controls, [](const WayOutControl& entry) { return !entry.control; });
    g_controls.push_back({control, std::move(active)});
    if (qobject_cast<QAbstractButton*>(control))
        control->installEventFilter(new ImmediateMnemonic(control));
}

void AddWayOutWindow(QWidget* window) {
    std::erase_if(g_windows, [](const QPointer<QWidget>& entry) { return !entry; });
    g_windows.emplace_back(window);
}

void SetWayOutActions(std::function<void()> endWait, std::function<void()> afterHandler) {
    g_taken = false;
    g_pressedOn = nullptr;
    g_spaceDownOn = nullptr;
    g_endWait = std::move(endWait);
    g_afterHandler = std::move(afterHandler);
    SetHeldInputWatcher(g_endWait ? WatchHeldInput : std::function<void(const HeldInput&)>());
    SetHeldInputDeliveredWatcher(g_endWait ? GiveWayOutBack : std::function<void()>());
}

bool IsActiveWayOut(const QWidget* control) {
    return control && WayOutControlAt(control) == control;
}

void TakeWayOut() {
    Take();
}
