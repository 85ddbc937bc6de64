#include "input_hold.h"

#include "ui_state.h"

#include <QAbstractEventDispatcher>
#include <qpa/qwindowsysteminterface_p.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Queue = QWindowSystemInterfacePrivate;
using Event = QWindowSystemInterfacePrivate::WindowSystemEvent;

template <class Kind> Event* CopyOf(const Event* event) {
    return new Kind(*static_cast<const Kind*>(event));
}

// The window system deletes each event once it has been handed out, so a held one is kept as a
// copy. Null for a kind of input this version does not know.
Event* Copy(const Event* event) {
    switch (event->type) {
    case Queue::Close:
        return CopyOf<Queue::CloseEvent>(event);
    case Queue::Enter:
        return CopyOf<Queue::EnterEvent>(event);
    case Queue::Leave:
        return CopyOf<Queue::LeaveEvent>(event);
    case Queue::Mouse:
        return CopyOf<Queue::MouseEvent>(event);
    case Queue::Wheel:
        return CopyOf<Queue::WheelEvent>(event);
    case Queue::Key:
        return CopyOf<Queue::KeyEvent>(event);
    case Queue::Touch:
        return CopyOf<Queue::TouchEvent>(event);
    case Queue::FileOpen:
        return CopyOf<Queue::FileOpenEvent>(event);
    case Queue::Tablet:
        return CopyOf<Queue::TabletEvent>(event);
    case Queue::TabletEnterProximity:
        return CopyOf<Queue::TabletEnterProximityEvent>(event);
    case Queue::TabletLeaveProximity:
        return CopyOf<Queue::TabletLeaveProximityEvent>(event);
    case Queue::PlatformPanel:
        return CopyOf<Queue::PlatformPanelEvent>(event);
#ifndef QT_NO_CONTEXTMENU
    case Queue::ContextMenu:
        return CopyOf<Queue::ContextMenuEvent>(event);
#endif
    case Queue::EnterWhatsThisMode:
        return CopyOf<Event>(event);
#ifndef QT_NO_GESTURES
    case Queue::Gesture:
        return CopyOf<Queue::GestureEvent>(event);
#endif
    default:
        return nullptr;
    }
}

HeldInput Describe(const Event* event) {
    HeldInput input;
    switch (event->type) {
    case Queue::Mouse: {
        const auto* mouse = static_cast<const Queue::MouseEvent*>(event);
        input.window = mouse->window;
        input.position = mouse->localPos;
        input.button = mouse->button;
        input.modifiers = mouse->modifiers;
        if (mouse->buttonType == QEvent::MouseButtonPress)
            input.kind = HeldInput::Kind::Press;
        else if (mouse->buttonType == QEvent::MouseButtonRelease)
            input.kind = HeldInput::Kind::Release;
        break;
    }
    case Queue::Key: {
        const auto* key = static_cast<const Queue::KeyEvent*>(event);
        input.window = key->window;
        input.key = key->key;
        input.modifiers = key->modifiers;
        input.autoRepeat = key->repeat;
        if (key->keyType == QEvent::KeyPress)
            input.kind = HeldInput::Kind::KeyPress;
        else if (key->keyType == QEvent::KeyRelease)
            input.kind = HeldInput::Kind::KeyRelease;
        break;
    }
    case Queue::Close:
        input.window = static_cast<const Queue::CloseEvent*>(event)->window;
        input.kind = HeldInput::Kind::Close;
        break;
    default:
        break;
    }
    return input;
}

class InputHold : public QWindowSystemEventHandler {
public:
    InputHold() { Queue::installWindowSystemEventHandler(this); }
    ~InputHold() override {
        Queue::removeWindowSystemEventhandler(this);
        for (Event* event : m_held)
            delete event;
    }

    bool sendEvent(Event* event) override {
        const bool input = (event->type & Queue::UserInputEvent) != 0;
        if (input && m_holding) {
            if (Event* copy = Copy(event)) {
                m_held.push_back(copy);
                if (m_watcher)
                    m_watcher(Describe(copy));
                return true;
            }
        }
        if (input && m_handedOn) {
            m_handedOn = false;
            if (m_deliveredWatcher)
                m_deliveredWatcher();
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

    void Start() { m_holding = true; }

    void Stop() {
        m_holding = false;
        if (m_held.empty())
            return;
        // In front of whatever came meanwhile, in the order held.
        for (auto event = m_held.rbegin(); event != m_held.rend(); ++event)
            Queue::windowSystemEventQueue.prepend(*event);
        m_held.clear();
        m_handedOn = true;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }

    bool Holding() const { return m_holding; }

    std::function<void(const HeldInput&)> m_watcher;
    std::function<void()> m_deliveredWatcher;

private:
    bool m_holding = false;
    bool m_handedOn = false;
    std::vector<Event*> m_held;
};

InputHold& Hold() {
    static InputHold hold;
    return hold;
}

// Not holding, and no one watching.
const LibraryGlobals kInputHoldGlobals{LibraryGlobal{
    kUiLibrary, "Hold()::hold", &Hold(),
    [] { return !Hold().Holding() && !Hold().m_watcher && !Hold().m_deliveredWatcher; },
    [] {
        if (Hold().Holding())
            StopHoldingInput();
        Hold().m_watcher = {};
        Hold().m_deliveredWatcher = {};
    },
    [] { Hold().m_deliveredWatcher = [] {}; }, nullptr}};

} // namespace

void StartHoldingInput() {
    Hold().Start();
}

void StopHoldingInput() {
    Hold().Stop();
}

bool HoldingInput() {
    return Hold().Holding();
}

void SetHeldInputWatcher(std::function<void(const HeldInput&)> watcher) {
    Hold().m_watcher = std::move(watcher);
}

void SetHeldInputDeliveredWatcher(std::function<void()> watcher) {
    Hold().m_deliveredWatcher = std::move(watcher);
}
