// A port found holding the reader keeps reaching that board while other devices come and go:
// the main window's start, real pseudo-terminals, simulated boards.
#include "link/port_names.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "tests/support/tool_fixture.h"

#include <QTest>
#include <unistd.h>

namespace {

// Serial devices as the tool sees them without a port directory: a device directory of its own
// with ttyACM* / ttyUSB* nodes (links to the boards' pseudo-terminals) and serial/by-id names.
class DeviceDir {
public:
    DeviceDir() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("serial/by-id")));
        qunsetenv("TALVEN_PORT_DIR");
        g_deviceDir = m_dir.path();
    }
    // Adds the node or name, or points it elsewhere, as udev does when a device comes.
    void Link(const QString& name, const QString& target) const {
        Remove(name);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(m_dir.filePath(name)).constData()),
                 0);
    }
    void Remove(const QString& name) const { QFile::remove(m_dir.filePath(name)); }

private:
    QTemporaryDir m_dir;
};

// The boards always answer here, so a read may wait long for its first byte: on a busy machine
// a board's thread can be held up well past the usual test time-out. Only a hang meets it.
constexpr PortTimeouts kPatientTimeouts{40, 0, 10000, 20, 100};

BoardFaults Unpaced() {
    BoardFaults faults;
    faults.pacing = false;
    return faults;
}

// One command and its reply, with the port closed afterwards as a protocol set-up leaves it.
void Exchange(const QString& payload) {
    QCOMPARE(SendCommand(payload, 0), 0);
    QString reply;
    QVERIFY(ReadReply(reply, kReplyCapacity) > 0);
    ClosePort();
}

} // namespace

class PortBindingTest : public QObject {
    Q_OBJECT
private slots:
    void devicePresentStaysFound_data();
    void devicePresentStaysFound();
    void portDirectoryEntryStaysFound();
};

void PortBindingTest::devicePresentStaysFound_data() {
    QTest::addColumn<bool>("byId");
    QTest::newRow("by device number") << false;
    QTest::newRow("by its by-id name") << true;
}

void PortBindingTest::devicePresentStaysFound() {
    QFETCH(bool, byId);
    const QString name = QStringLiteral("serial/by-id/usb-Talven_Reader_A-if00");
    ToolFixture tool(kPatientTimeouts);
    SimulatedBoard& found = tool.AddBoard(8, {}, Unpaced());
    SimulatedBoard& other = tool.AddBoard(9, {}, Unpaced());
    DeviceDir devices;
    devices.Link(QStringLiteral("ttyUSB0"), found.SlavePath());
    if (byId)
        devices.Link(name, QStringLiteral("../../ttyUSB0"));
    tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM1"));
    QCOMPARE(found.Payloads(), QStringList{"FF"});

    // A device that comes first in name order now takes the name COM1.
    devices.Link(QStringLiteral("ttyACM0"), other.SlavePath());
    Exchange(QStringLiteral("F0FF"));
    QCOMPARE(found.Payloads(), QStringList({"FF", "F0FF"}));

    // Gone: the port fails as a missing one instead of opening the other device.
    found.Unplug();
    devices.Remove(QStringLiteral("ttyUSB0"));
    devices.Remove(name);
    tool.boxes.clear();
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 0), 1);
    QCOMPARE(tool.BoxTexts(), QStringList{"Failed to open port COM1"});
    QVERIFY(!other.WaitForPayloads(1, 200));
    if (!byId)
        return;

    // Back under another node, the by-id name leads to it again.
    QVERIFY(found.Plug(tool.PortDir(), 8));
    devices.Link(QStringLiteral("ttyUSB1"), found.SlavePath());
    devices.Link(name, QStringLiteral("../../ttyUSB1"));
    Exchange(QStringLiteral("F000"));
    QCOMPARE(found.Payloads(), QStringList({"FF", "F0FF", "F000"}));
    QVERIFY(other.Payloads().isEmpty());
}

void PortBindingTest::portDirectoryEntryStaysFound() {
    ToolFixture tool(kPatientTimeouts);
    SimulatedBoard& found = tool.AddBoard(3, {}, Unpaced());
    tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM3"));

    // COM3 relinked to another board: the port still reaches the board found.
    SimulatedBoard& other = tool.AddBoard(4, {}, Unpaced());
    tool.LinkPort(3, other.SlavePath());
    Exchange(QStringLiteral("F0FF"));
    QCOMPARE(found.Payloads(), QStringList({"FF", "F0FF"}));

    found.Unplug();
    tool.boxes.clear();
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 0), 1);
    QCOMPARE(tool.BoxTexts(), QStringList{"Failed to open port COM3"});

    // Plugged back in, even as another port, it is used again without a restart.
    QVERIFY(found.Plug(tool.PortDir(), 5));
    Exchange(QStringLiteral("F000"));
    QCOMPARE(found.Payloads(), QStringList({"FF", "F0FF", "F000"}));
    QVERIFY(other.Payloads().isEmpty());
}

QTEST_MAIN(PortBindingTest)
#include "tst_port_binding.moc"
