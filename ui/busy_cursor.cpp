#include "busy_cursor.h"

#include "ui_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <atomic>

namespace {
std::atomic<int> g_activeBusyCursors{0};

const LibraryGlobals kBusyCursorGlobals{
    KeptState(kUiLibrary, "g_activeBusyCursors", &g_activeBusyCursors,
              "counts the BusyCursor objects alive: each one's end takes itself off"),
};

bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

BusyCursor::BusyCursor() {
    ++g_activeBusyCursors;
    if (HasGuiApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    if (HasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
    --g_activeBusyCursors;
}

int BusyCursor::ActiveCount() {
    return g_activeBusyCursors.load();
}
