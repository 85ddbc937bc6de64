#include "operator_input.h"

#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

OperatorClick::OperatorClick(QWidget* control) {
    QPoint at = control->rect().center();
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        at.setX(qMin(6, control->width() / 2));
    QWidget* top = control->window();
    m_window = top->windowHandle();
    m_local = control->mapTo(top, at);
    m_global = control->mapToGlobal(at);
}

void OperatorClick::Queue() const {
    using Input = QWindowSystemInterface;
    Input::handleMouseEvent<Input::AsynchronousDelivery>(
        m_window, m_local, m_global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    Input::handleMouseEvent<Input::AsynchronousDelivery>(
        m_window, m_local, m_global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void QueueKeyPress(QWindow* window, int key, Qt::KeyboardModifiers modifiers) {
    QueueKeyDown(window, key, modifiers);
    QueueKeyUp(window, key, modifiers);
}

void QueueKeyDown(QWindow* window, int key, Qt::KeyboardModifiers modifiers) {
    using Input = QWindowSystemInterface;
    Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyPress, key, modifiers);
}

void QueueKeyUp(QWindow* window, int key, Qt::KeyboardModifiers modifiers) {
    using Input = QWindowSystemInterface;
    Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers);
}

void QueueCloseRequest(QWindow* window) {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

void QueueKeyboardFocusLost() {
    using Input = QWindowSystemInterface;
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    Input::handleFocusWindowChanged<Input::AsynchronousDelivery>(nullptr,
                                                                 Qt::ActiveWindowFocusReason);
#else
    Input::handleWindowActivated<Input::AsynchronousDelivery>(nullptr, Qt::ActiveWindowFocusReason);
#endif
}

void QueueExpose(QWindow* window, const QRect& region) {
    QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QRegion(region));
}

BoxAnswerer::BoxAnswerer(int readingMs) : m_readingMs(readingMs) {
    // The real boxes, not the fixture's recorder.
    SetMessageBoxResponder({});
    m_timer = startTimer(20);
}

BoxAnswerer::~BoxAnswerer() {
    killTimer(m_timer);
}

void BoxAnswerer::timerEvent(QTimerEvent*) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_reading != box) {
        m_reading = box;
        m_readingSince = now;
        return;
    }
    if (now - m_readingSince < m_readingMs)
        return;
    answered << box->text();
    m_reading = nullptr;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}
