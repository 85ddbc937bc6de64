#include "handler_wait.h"

#include "busy_cursor.h"
#include "input_hold.h"
#include "ui_state.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One thread, kept for the whole run, carries the blocking calls: starting a thread per call
// would cost more than the wake-up it saves.
class CallCarrier {
public:
    ~CallCarrier() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Starts call on the carrier thread; done runs there once it has returned.
    void Start(const std::function<long()>& call, std::function<void()> done) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                m_thread = std::thread(&CallCarrier::Run, this);
            m_call = &call;
            m_done = std::move(done);
        }
        m_wake.notify_one();
    }

    long Result() const {
        std::lock_guard lock(m_mutex);
        return m_result;
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_call != nullptr; });
            if (m_quit)
                return;
            const std::function<long()>* call = std::exchange(m_call, nullptr);
            std::function<void()> done = std::move(m_done);
            lock.unlock();
            const long result = (*call)();
            lock.lock();
            m_result = result;
            done();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    const std::function<long()>* m_call = nullptr;
    std::function<void()> m_done;
    long m_result = 0;
    bool m_quit = false;
};

struct AfterWait {
    QPointer<QObject> context;
    std::function<void()> callback;
};

bool g_waiting = false;
std::vector<AfterWait> g_afterWait;
// Up from a handler's first wait until the handler has returned: one cursor change for a whole
// series of exchanges instead of two window-system round trips for every one of them.
std::unique_ptr<BusyCursor> g_busyCursor;

const LibraryGlobals kHandlerWaitGlobals{
    StateOf(kUiLibrary, "g_waiting", g_waiting),
    StateOf(kUiLibrary, "g_afterWait", g_afterWait),
    StateOf(kUiLibrary, "g_busyCursor", g_busyCursor),
    KeptState(
        kUiLibrary, "Carrier()::carrier", nullptr,
        "the thread that carries blocking calls, started on first use for the program's life"),
};

void TakeBusyCursorDown() {
    g_busyCursor.reset();
}

CallCarrier& Carrier() {
    static CallCarrier carrier;
    return carrier;
}

bool OnWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

long WaitWithWindowsDrawn(const std::function<long()>& call) {
    if (g_waiting || !OnWindowThread())
        return call();
    const bool cursorWasUp = g_busyCursor != nullptr;
    if (!cursorWasUp)
        g_busyCursor = std::make_unique<BusyCursor>();
    g_waiting = true;
    std::atomic<bool> done{false};
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    Carrier().Start(call, [&done, dispatcher] {
        done = true;
        dispatcher->wakeUp();
    });
    // Paint, expose, window-manager and accessibility requests are served; input is held, and
    // handed on in its order once the wait is over.
    StartHoldingInput();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    StopHoldingInput();
    g_waiting = false;
    if (!cursorWasUp)
        AfterWaitingHandler(TakeBusyCursorDown);
    const long result = Carrier().Result();
    for (AfterWait& after : std::exchange(g_afterWait, {})) {
        if (after.context)
            after.callback();
    }
    return result;
}

bool HandlerIsWaiting() {
    return g_waiting;
}

void AfterHandlerWait(QObject* context, std::function<void()> callback) {
    if (!g_waiting) {
        callback();
        return;
    }
    g_afterWait.push_back({context, std::move(callback)});
}

void AfterWaitingHandler(std::function<void()> callback) {
    // A posted call runs once the window thread takes events again: in the handler's next wait
    // (which sends it on past that wait), or once the handler is over.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [callback = std::move(callback)]() mutable {
            if (g_waiting)
                AfterHandlerWait(QCoreApplication::instance(),
                                 [callback = std::move(callback)]() mutable {
                                     AfterWaitingHandler(std::move(callback));
                                 });
            else
                callback();
        },
        Qt::QueuedConnection);
}
