#include "ndef_tag.h"

#include "iso15693/hex_text.h"

ExitStatus NdefTag::Open() {
    if (const ExitStatus started = StartWalk(m_context, m_uid, m_walk); started != ExitStatus::Ok)
        return started;
    if (!m_walk.told)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the tag's system information gives no memory size"));
    m_walk.memory = *m_walk.told;
    return ExitStatus::Ok;
}

ExitStatus NdefTag::ReadThrough(int end) {
    end = qMin(end, MemoryBytes());
    const int size = BlockSize();
    const int first = int(m_memory.size()) / size;
    const int last = (end + size - 1) / size; // one past
    if (last <= first)
        return ExitStatus::Ok;
    QByteArray bytes;
    if (const ExitStatus read = Reader()(first, last - first, bytes); read != ExitStatus::Ok)
        return read;
    m_memory += bytes;
    return ExitStatus::Ok;
}

ExitStatus NdefTag::ReadContainer(std::optional<Type5Container>& container, QString* error) {
    if (const ExitStatus read = ReadThrough(kContainerProbeBytes); read != ExitStatus::Ok)
        return read;
    container = ::ReadContainer(m_memory, error);
    return ExitStatus::Ok;
}

ExitStatus NdefTag::Scan(const Type5Container& container, TlvScan& scan) {
    const int areaEnd = AreaEnd(container, MemoryBytes());
    scan = ScanTlvs(m_memory, container, areaEnd);
    while (scan.state == TlvScan::State::NeedMore) {
        const int before = int(m_memory.size());
        if (const ExitStatus read = ReadThrough(qMax(scan.needBytes, before + 1));
            read != ExitStatus::Ok)
            return read;
        if (m_memory.size() == before)
            break; // cannot happen within the memory; ends the loop whatever the tag holds
        scan = ScanTlvs(m_memory, container, areaEnd);
    }
    return ExitStatus::Ok;
}

QString BlockRange(int first, int last) {
    return first == last ? UpperHexByte(first)
                         : UpperHexByte(first) + QLatin1Char('-') + UpperHexByte(last);
}
