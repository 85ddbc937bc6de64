#include "bench_ground.h"

#include "ui/message_box.h"

#include <QDir>

BenchGround::BenchGround() {
    if (!IsValid())
        return;
    QDir::setCurrent(m_workDir.path());
    qputenv("TALVEN_PORT_DIR", m_portDir.path().toLocal8Bit());
    SetMessageBoxResponder(
        [this](QWidget*, const QString& text, const QString&) { m_boxes.append(text); });
}

BenchGround::~BenchGround() {
    SetMessageBoxResponder({});
    // Leave the temporary directory before it goes.
    QDir::setCurrent(QDir::tempPath());
}
