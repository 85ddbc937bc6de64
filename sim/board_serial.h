#pragma once

#include <QString>

namespace sim {

inline constexpr int kLongestSerial = 64;

// Why the text cannot be a board's serial number (it becomes part of a file name), or empty when
// it can: 1 to 64 letters, digits, '.', '_' or '-'.
QString SerialProblem(const QString& serial);

// A serial number taken by one live board in one port directory. A real adapter's serial names
// one device; two live boards under one by-id name would have frames reach either. The claim is
// a lock on a file beside the by-id links: the system drops it when the board's process ends,
// however it ends, so a board started again after a kill takes the name over.
// Why the port name at linkPath (COMn) cannot be taken by the board whose stable name is at
// stablePath: the name leads to another board that still lives (it holds its serial claim, or
// the process its name was made for runs; a board removes its links when it is unplugged). Names
// the board and its process. Empty when the name is free, leads to no board, to one that is gone
// (killed), or to this board.
QString PortNameTakenBy(const QString& linkPath, const QString& stablePath);

class SerialClaim {
public:
    SerialClaim() = default;
    ~SerialClaim(); // releases
    SerialClaim(const SerialClaim&) = delete;
    SerialClaim& operator=(const SerialClaim&) = delete;

    // Takes <byIdDir>/.<stableName>.lock; false, with the reason, while a live board holds it.
    bool Take(const QString& byIdDir, const QString& stableName, const QString& serial,
              QString* error);
    void Release();
    // The by-id folder the claim was taken in (canonical); empty when none is held.
    QString Dir() const { return dir_; }

private:
    int fd_ = -1;
    QString path_;
    QString dir_;
};

} // namespace sim
