#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The memory of an NFC Forum Type 5 Tag: a capability container in its first bytes, then the
// T5T area of TLV blocks (NULL 00, lock and memory control 01 and 02, NDEF 03, proprietary FD,
// terminator FE). Bytes are in tag memory order, byte 0 first.

inline constexpr int kType5Magic = 0xE1;
inline constexpr int kType5MagicLarge = 0xE2; // blocks addressed with two bytes
inline constexpr int kType5Version = 1;       // the major version this tool reads and writes
// Memory areas larger than a 4-byte container can state (255 x 8 bytes) take the 8-byte form.
inline constexpr int kShortContainerMaxArea = 0xFF * 8;
// A container's first bytes say which form it has: read this many before ReadContainer.
inline constexpr int kContainerProbeBytes = 8;
inline constexpr int kNdefTlvType = 0x03;
inline constexpr int kTerminatorTlvType = 0xFE;
inline constexpr int kMaxNdefMessage = 0xFFFE;

struct Type5Container {
    int size = 4; // 4 or 8 bytes
    int magic = kType5Magic;
    int majorVersion = kType5Version;
    int minorVersion = 0;
    int readAccess = 0;  // 0: free
    int writeAccess = 0; // 0: free; 3: never (read-only); 1 and 2 reserved or proprietary
    int areaBytes = 0;   // the T5T area after the container, as it states it (MLEN x 8)
    int features = 0;    // its feature byte (Read Multiple Blocks, Lock Block, ...)

    bool Writable() const { return writeAccess == 0; }
    bool operator==(const Type5Container&) const = default;
};

// The container in the memory's first bytes (at least 4; 8 when its third byte is 0). Nothing,
// with what is wrong, when those bytes hold no container or one of another major version.
std::optional<Type5Container> ReadContainer(const QByteArray& memory, QString* error);

// The bytes of a version 1.0 container with free access for a memory of memoryBytes (at least
// kSmallestFormattedMemory: an area of one 8-byte unit): the 4-byte form when the rest of the
// memory fits it, else the 8-byte form.
inline constexpr int kSmallestFormattedMemory = 12;
QByteArray MakeContainer(int memoryBytes);

// Where the area ends: where the container says, or at the memory's end when that comes first
// (tags are sold with containers that count themselves into the area).
int AreaEnd(const Type5Container& container, int memoryBytes);

// An NDEF TLV: its type at start, then a length field of 1 byte or 3 (FF and 2 bytes), then
// the message.
struct NdefTlv {
    int start = 0;
    int headerSize = 2;
    int length = 0;

    int ValueStart() const { return start + headerSize; }
    int End() const { return ValueStart() + length; }
};

// How far a scan of the area's TLVs got with the bytes read so far.
struct TlvScan {
    enum class State {
        Found,    // the NDEF TLV, whole within the area
        NeedMore, // read up to needBytes and scan again
        NoNdef,   // a terminator or the area's end came first; freeAt is where one would go
        Broken,   // error says which TLV and why
    };
    State state = State::NeedMore;
    NdefTlv ndef;
    int needBytes = 0;
    int freeAt = 0;
    QString error;
};

TlvScan ScanTlvs(const QByteArray& memory, const Type5Container& container, int areaEnd);

// The NDEF TLV that holds message (at most kMaxNdefMessage bytes).
QByteArray NdefTlvBytes(const QByteArray& message);
