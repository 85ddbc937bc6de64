#pragma once

#include <QString>

namespace sim {

// The board's end of its serial line: a pseudo-terminal whose slave is linked under the board's
// stable name (as udev links a USB adapter in /dev/serial/by-id), and that name as COMn in a port
// directory. The board keeps a descriptor of the slave open itself, so the line never hangs up
// when the tool closes its side, and it sets the line raw from its side.
class PtyLine {
public:
    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Creates the pseudo-terminal, links its slave at stablePath and stablePath at linkPath,
    // replacing stale links.
    bool Open(const QString& linkPath, const QString& stablePath, QString* error);

    // Closes both ends and removes the links that still point where this line put them. The
    // tool's descriptors of the slave go stale.
    void Close();

    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }
    QString SlavePath() const { return slavePath_; }
    // Bytes sent to the slave that no client has read yet.
    int UnreadBytes() const;

    // A client that is killed leaves exclusive mode set, and the board's own descriptor keeps the
    // tty open, so nobody could open the line again. A live client holds a lock on the line;
    // exclusive mode without such a lock is cleared.
    void ClearAbandonedExclusive();

private:
    bool Fail(QString* error, const QString& what);
    bool PlaceLink(const QByteArray& target, const QString& linkPath, QString* error);

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
    QByteArray linkTarget_;
    QString stablePath_;
};

} // namespace sim
