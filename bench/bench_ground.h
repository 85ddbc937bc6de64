#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What every benchmark stands on: a fresh working directory for Talven.log, an empty port
// directory named by TALVEN_PORT_DIR, and message boxes answered at once and recorded, so that
// nothing modal stops a measurement.
class BenchGround {
public:
    BenchGround();
    ~BenchGround();
    BenchGround(const BenchGround&) = delete;
    BenchGround& operator=(const BenchGround&) = delete;

    bool IsValid() const { return m_workDir.isValid() && m_portDir.isValid(); }
    QString PortDir() const { return m_portDir.path(); }
    // The texts of the boxes shown so far.
    const QStringList& Boxes() const { return m_boxes; }

private:
    QTemporaryDir m_workDir;
    QTemporaryDir m_portDir;
    QStringList m_boxes;
};
