#pragma once

#include "board_faults.h"
#include "board_scenario.h"
#include "usb_adapter.h"

namespace sim {
class SessionReplay;
}

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A reader board on a pseudo-terminal: linked as COMn in a port directory, it answers the host
// frames the tool writes, on a thread of its own, paced at the line rate of a real board. Like a
// USB adapter under /dev/serial/by-id, each board has a stable name of its own in the port
// directory (by-id/talven-reader-sim-...) that COMn leads through, and that leads to its
// pseudo-terminal again after an unplug and a replug. A board given a serial number is named by it
// (by-id/talven-reader-sim-<serial>), so a board made again with that serial is the same device
// for the tool, as an adapter with a serial number is; while the board lives, no other live
// board takes that serial in the same port directory.
// Plug, Unplug and the destructor belong to the owning thread; everything else may be called
// from any thread while the board runs.
class SimulatedBoard {
public:
    explicit SimulatedBoard(BoardScenario scenario = {}, BoardFaults faults = {},
                            QString serial = {});
    ~SimulatedBoard(); // unplugs
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Creates the line and links it as <portDir>/by-id/<stable name> and that as
    // <portDir>/COM<comNumber>. A board unplugged earlier comes back powered up afresh; its tags
    // keep what was written to them. Refused while the board's serial number is not valid or is
    // taken by another live board in that port directory.
    bool Plug(const QString& portDir, int comNumber, QString* error = nullptr);
    // Removes the line: the tool's open handle goes stale and both links disappear.
    void Unplug();
    bool IsPlugged() const;
    QString SlavePath() const;  // empty while unplugged
    QString StablePath() const; // <portDir>/by-id/<stable name>; empty while unplugged

    // Takes effect from the next frame. unplugAfterFrames counts from the plug, or from here when
    // this changes it.
    void SetFaults(const BoardFaults& faults);
    // From the next frame on, the board answers as a recorded one did instead of from its field.
    void SetReplay(std::shared_ptr<sim::SessionReplay> replay);
    // The USB serial adapter between the board and the host, from the next reply on.
    void SetAdapter(const sim::UsbAdapter& adapter);
    // Tags and cards enter and leave the field, from the next frame on: the field becomes the
    // scenario's. ISO 15693 tags that stay keep what was written to them and their state.
    void ChangeField(const BoardScenario& scenario);

    QStringList Payloads() const; // payloads of the well-formed frames received, in order
    void ClearPayloads();
    int MalformedFrames() const;
    // Bytes the board sent that no client has read yet, such as a reply that came too late.
    int UnreadBytes() const;
    bool WaitForPayloads(int count, int timeoutMs) const; // true once that many have arrived

    // The ISO 15693 tags as they are now, with what was written to them.
    std::vector<BoardScenario::Iso15693Tag> Iso15693Tags() const;
    // A TRF7960 register as the last register write left it.
    int RegisterValue(int address) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
