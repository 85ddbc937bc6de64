#pragma once

#include "type5_area.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The block writes that put an NDEF message on a Type 5 tag in the order of the NFC Forum Type 5
// Tag's NDEF update procedure, so that a reader that looks half-way sees either the old message
// or none: the NDEF TLV's length set to zero first, then the message and the
// terminator, then the length. A new container, when one is written, goes right after the length
// is zero.

struct BlockWrite {
    int block = 0;
    QByteArray bytes; // tag memory order

    bool operator==(const BlockWrite&) const = default;
};

struct NdefWritePlan {
    std::vector<BlockWrite> writes;
    QByteArray image; // the memory from byte 0 through the last block written, as it will be
    int firstBlock = 0;
    int lastBlock = 0;
};

struct NdefWriteTarget {
    QByteArray memory; // the tag's bytes from byte 0, at least through LastBlockTouched
    int blockSize = 4;
    int tlvStart = 4;     // where the NDEF TLV goes
    int areaEnd = 0;      // the area's end (AreaEnd)
    QByteArray container; // a container to write at byte 0; empty to keep the tag's
};

// The last block the write of a message of messageBytes touches; the caller reads through it.
int LastBlockTouched(const NdefWriteTarget& target, int messageBytes);

// Nothing, with the reason, when the message does not fit the area from tlvStart.
std::optional<NdefWritePlan> PlanNdefWrite(const NdefWriteTarget& target, const QByteArray& message,
                                           QString* error);
