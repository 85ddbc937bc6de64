// Feeds arbitrary bytes to the NDEF message parser and to the Type 5 memory readers, as a
// message, as a tag's memory, and as the area behind a sound container (so that random input
// reaches the TLVs), and checks what they promise: a parsed message builds back to the same
// records, a TLV found lies inside the area, and a write planned over the memory leaves the
// message there whole.

#include "iso15693/ndef_message.h"
#include "iso15693/ndef_records.h"
#include "iso15693/type5_area.h"
#include "iso15693/type5_write_plan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxBytes = 8192; // the largest memory of 256 blocks of 32 bytes

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz_ndef: %s\n", what);
        std::abort();
    }
}

void FuzzMessage(const QByteArray& message) {
    QString error;
    const std::optional<std::vector<NdefRecord>> records = ParseNdefMessage(message, &error);
    Require(records.has_value() == error.isEmpty(), "a result and an error at once");
    if (!records)
        return;
    Require(!records->empty(), "a message without records");
    for (const NdefRecord& record : *records) {
        QString why;
        const std::optional<NdefRecordView> view = ViewNdefRecord(record, &why);
        Require(view.has_value() == why.isEmpty(), "a view and an error at once");
        if (view)
            Require(view->payload == record.payload, "the view changed the payload");
    }
    QString again;
    Require(ParseNdefMessage(BuildNdefMessage(*records), &again) == records,
            "a built message does not parse back to its records");
}

void FuzzMemory(const QByteArray& memory) {
    QString error;
    const std::optional<Type5Container> container = ReadContainer(memory, &error);
    if (!container)
        return;
    const int areaEnd = AreaEnd(*container, int(memory.size()));
    const TlvScan scan = ScanTlvs(memory, *container, areaEnd);
    switch (scan.state) {
    case TlvScan::State::Found:
        Require(scan.ndef.start >= container->size && scan.ndef.End() <= areaEnd,
                "an NDEF TLV outside the area");
        FuzzMessage(memory.mid(scan.ndef.ValueStart(), scan.ndef.length));
        break;
    case TlvScan::State::NeedMore:
        Require(scan.needBytes > memory.size() && scan.needBytes <= areaEnd,
                "more bytes asked than the area has, or bytes already there");
        return;
    case TlvScan::State::NoNdef:
        Require(scan.freeAt <= areaEnd, "a free place past the area");
        break;
    case TlvScan::State::Broken:
        Require(!scan.error.isEmpty(), "broken without a reason");
        return;
    }
    // A short message written where the scan points must be found there afterwards.
    const int blockSize = 1 + int(memory.size() % 8);
    NdefWriteTarget target;
    target.blockSize = blockSize;
    target.tlvStart = scan.state == TlvScan::State::Found ? scan.ndef.start : scan.freeAt;
    target.areaEnd = areaEnd;
    target.memory = memory;
    target.memory.resize((memory.size() / blockSize + 1) * blockSize, '\0');
    const QByteArray message = BuildNdefMessage({UriRecord(QStringLiteral("https://x"))});
    const std::optional<NdefWritePlan> plan = PlanNdefWrite(target, message, &error);
    if (!plan)
        return;
    QByteArray after = target.memory;
    for (const BlockWrite& write : plan->writes) {
        Require(write.bytes.size() == blockSize, "a write of another size than a block");
        after.replace(write.block * blockSize, blockSize, write.bytes);
    }
    const TlvScan written = ScanTlvs(after, *container, areaEnd);
    Require(written.state == TlvScan::State::Found &&
                after.mid(written.ndef.ValueStart(), written.ndef.length) == message,
            "the planned write does not leave the message");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(qMin(size, kMaxBytes)));
    FuzzMessage(bytes);
    FuzzMemory(bytes);
    // Behind a sound container of version 1.0 whose area reaches the memory's end.
    FuzzMemory(QByteArray::fromHex("E14000000000FFFF") + bytes);
    FuzzMemory(QByteArray::fromHex("E140FF00") + bytes);
    return 0;
}
