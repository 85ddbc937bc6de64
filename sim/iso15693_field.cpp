#include "iso15693_field.h"

#include "hex_text.h"

namespace sim {

namespace {

constexpr quint8 kFlagInventory = 0x04;
constexpr quint8 kFlagSelect = 0x10;  // AFI flag in an inventory
constexpr quint8 kFlagAddress = 0x20; // Nb_slots flag in an inventory
constexpr quint8 kFlagOption = 0x40;

constexpr quint8 kInventory = 0x01;
constexpr quint8 kStayQuiet = 0x02;
constexpr quint8 kReadSingleBlock = 0x20;
constexpr quint8 kWriteSingleBlock = 0x21;
constexpr quint8 kLockBlock = 0x22;
constexpr quint8 kReadMultipleBlocks = 0x23;
constexpr quint8 kSelect = 0x25;
constexpr quint8 kResetToReady = 0x26;
constexpr quint8 kWriteAfi = 0x27;
constexpr quint8 kLockAfi = 0x28;
constexpr quint8 kWriteDsfid = 0x29;
constexpr quint8 kLockDsfid = 0x2A;
constexpr quint8 kGetSystemInfo = 0x2B;
constexpr quint8 kGetBlockSecurity = 0x2C;

constexpr quint8 kErrorNotSupported = 0x01;
constexpr quint8 kErrorNotRecognised = 0x02;
constexpr quint8 kErrorBlockNotAvailable = 0x10;
constexpr quint8 kErrorAlreadyLocked = 0x11;
constexpr quint8 kErrorLocked = 0x12;

QByteArray Error(quint8 code) {
    QByteArray response(2, '\x01');
    response[1] = static_cast<char>(code);
    return response;
}

QByteArray Ok() {
    return QByteArray(1, '\0');
}

quint8 At(const QByteArray& bytes, qsizetype i) {
    return static_cast<quint8>(bytes[i]);
}

// Reads count bytes from pos, least significant first.
quint64 LittleEndian(const QByteArray& bytes, qsizetype pos, int count) {
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | At(bytes, pos + i);
    }
    return value;
}

QByteArray UidOnAir(quint64 uid) {
    QByteArray bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.append(static_cast<char>((uid >> (8 * i)) & 0xFF));
    }
    return bytes;
}

// Family in the high nibble, sub-family in the low one; 0 in the request stands for any.
bool AfiMatches(quint8 requested, quint8 tagAfi) {
    const int family = requested >> 4;
    const int subFamily = requested & 0x0F;
    return (family == 0 || family == tagAfi >> 4) &&
           (subFamily == 0 || subFamily == (tagAfi & 0x0F));
}

quint64 LowBits(int count) {
    return count >= 64 ? ~quint64(0) : (quint64(1) << count) - 1;
}

using Tag = BoardScenario::Iso15693Tag;

bool IsLocked(const Tag& tag, int block) {
    return tag.locked[static_cast<size_t>(block)];
}

// With the option flag each block's security status byte goes before its data.
QByteArray ReadBlocks(const Tag& tag, int first, int count, bool withSecurity) {
    if (first + count > tag.blockCount) {
        return Error(kErrorBlockNotAvailable);
    }
    QByteArray response = Ok();
    for (int block = first; block < first + count; ++block) {
        if (withSecurity) {
            response.append(IsLocked(tag, block) ? '\x01' : '\0');
        }
        response.append(tag.Block(block));
    }
    return response;
}

QByteArray BlockSecurity(const Tag& tag, int first, int count) {
    if (first + count > tag.blockCount) {
        return Error(kErrorBlockNotAvailable);
    }
    QByteArray response = Ok();
    for (int block = first; block < first + count; ++block) {
        response.append(IsLocked(tag, block) ? '\x01' : '\0');
    }
    return response;
}

QByteArray WriteBlock(Tag& tag, const QByteArray& params) {
    if (params.size() != 1 + tag.blockSize) {
        return Error(kErrorNotRecognised);
    }
    const int block = At(params, 0);
    if (block >= tag.blockCount) {
        return Error(kErrorBlockNotAvailable);
    }
    if (IsLocked(tag, block)) {
        return Error(kErrorLocked);
    }
    tag.memory.replace(block * tag.blockSize, tag.blockSize, params.mid(1));
    return Ok();
}

QByteArray LockBlock(Tag& tag, const QByteArray& params) {
    if (params.size() != 1) {
        return Error(kErrorNotRecognised);
    }
    const int block = At(params, 0);
    if (block >= tag.blockCount) {
        return Error(kErrorBlockNotAvailable);
    }
    if (IsLocked(tag, block)) {
        return Error(kErrorAlreadyLocked);
    }
    tag.locked[static_cast<size_t>(block)] = true;
    return Ok();
}

// AFI and DSFID: one byte each with its own lock.
QByteArray WriteByte(quint8* value, bool locked, const QByteArray& params) {
    if (params.size() != 1) {
        return Error(kErrorNotRecognised);
    }
    if (locked) {
        return Error(kErrorLocked);
    }
    *value = At(params, 0);
    return Ok();
}

QByteArray LockByte(bool* locked, const QByteArray& params) {
    if (!params.isEmpty()) {
        return Error(kErrorNotRecognised);
    }
    if (*locked) {
        return Error(kErrorLocked);
    }
    *locked = true;
    return Ok();
}

// The information flags say which of the fields after the UID the tag sends.
QByteArray SystemInformation(const Tag& tag) {
    constexpr quint8 kDsfid = 0x01;
    constexpr quint8 kAfi = 0x02;
    constexpr quint8 kMemorySize = 0x04;
    constexpr quint8 kIcReference = 0x08;
    QByteArray response = Ok();
    response.append(static_cast<char>(tag.infoFlags));
    response.append(UidOnAir(tag.uid));
    if (tag.infoFlags & kDsfid) {
        response.append(static_cast<char>(tag.dsfid));
    }
    if (tag.infoFlags & kAfi) {
        response.append(static_cast<char>(tag.afi));
    }
    if (tag.infoFlags & kMemorySize) {
        response.append(static_cast<char>(tag.blockCount - 1));
        response.append(static_cast<char>(tag.blockSize - 1));
    }
    if (tag.infoFlags & kIcReference) {
        response.append(static_cast<char>(tag.icReference));
    }
    return response;
}

} // namespace

Iso15693Field::Iso15693Field(std::vector<Tag> tags)
    : tags_(std::move(tags)), states_(tags_.size(), TagState::Ready) {}

void Iso15693Field::PowerDown() {
    states_.assign(tags_.size(), TagState::Ready);
}

void Iso15693Field::ChangeTags(std::vector<Tag> tags) {
    std::vector<TagState> states(tags.size(), TagState::Ready);
    for (size_t i = 0; i < tags.size(); ++i) {
        for (size_t old = 0; old < tags_.size(); ++old) {
            if (tags_[old].uid == tags[i].uid) {
                tags[i] = tags_[old];
                states[i] = states_[old];
                break;
            }
        }
    }
    tags_ = std::move(tags);
    states_ = std::move(states);
}

std::optional<QByteArray> Iso15693Field::Inventory(const QByteArray& request, bool tagsHear) {
    if (request.size() < 3 || At(request, 1) != kInventory) {
        return std::nullopt;
    }
    const quint8 flags = At(request, 0);
    qsizetype pos = 2;
    const bool withAfi = (flags & kFlagSelect) != 0;
    const quint8 afi = withAfi ? At(request, pos++) : 0;
    if (pos >= request.size()) {
        return std::nullopt;
    }
    const int slotCount = (flags & kFlagAddress) != 0 ? 1 : 16;
    const int maskLength = At(request, pos++);
    const int maskBytes = (maskLength + 7) / 8;
    if (maskLength > (slotCount == 16 ? 60 : 64) || request.size() != pos + maskBytes) {
        return std::nullopt;
    }
    const quint64 mask = LittleEndian(request, pos, maskBytes) & LowBits(maskLength);

    // Per slot: how many tags answered and the strongest signal among them.
    std::vector<int> answers(static_cast<size_t>(slotCount), 0);
    std::vector<size_t> strongest(static_cast<size_t>(slotCount), 0);
    const bool isInventory = (flags & kFlagInventory) != 0;
    for (size_t i = 0; tagsHear && isInventory && i < tags_.size(); ++i) {
        const auto& tag = tags_[i];
        if (states_[i] == TagState::Quiet || (withAfi && !AfiMatches(afi, tag.afi)) ||
            (tag.uid & LowBits(maskLength)) != mask) {
            continue;
        }
        const auto slot = slotCount == 1 ? 0 : static_cast<size_t>((tag.uid >> maskLength) & 0x0F);
        if (answers[slot] == 0 || tag.signal > tags_[strongest[slot]].signal) {
            strongest[slot] = i;
        }
        ++answers[slot];
    }

    QByteArray reply;
    for (size_t slot = 0; slot < answers.size(); ++slot) {
        if (answers[slot] == 0) {
            reply += "[]";
            continue;
        }
        const Tag& tag = tags_[strongest[slot]];
        const QByteArray signal = ToHex(QByteArray(1, static_cast<char>(tag.signal)));
        if (answers[slot] == 1) {
            reply += '[' + ToHex(UidOnAir(tag.uid)) + ',' + signal + ']';
        } else {
            reply += "[z," + signal + ']';
        }
    }
    return reply;
}

QByteArray Iso15693Field::Execute(const QByteArray& request, bool tagsHear) {
    if (!tagsHear || request.size() < 2) {
        return "[]";
    }
    const quint8 flags = At(request, 0);
    const quint8 command = At(request, 1);
    const bool addressed = (flags & kFlagAddress) != 0;
    const bool selectMode = (flags & kFlagSelect) != 0;
    // Inventories go through the board's own inventory command.
    if ((flags & kFlagInventory) != 0 || (addressed && request.size() < 10)) {
        return "[]";
    }
    // Stay Quiet and Select name their tag; without a UID no tag acts on them.
    if (!addressed && (command == kStayQuiet || command == kSelect)) {
        return "[]";
    }
    const quint64 uid = addressed ? LittleEndian(request, 2, 8) : 0;
    const QByteArray params = request.mid(addressed ? 10 : 2);

    std::vector<QByteArray> responses;
    for (size_t i = 0; i < tags_.size(); ++i) {
        bool concerned = false;
        if (addressed) {
            // With both flags set a tag must be selected and carry the UID.
            concerned = tags_[i].uid == uid && (!selectMode || states_[i] == TagState::Selected);
        } else if (selectMode) {
            concerned = states_[i] == TagState::Selected;
        } else {
            concerned = states_[i] != TagState::Quiet;
        }
        if (!concerned) {
            if (command == kSelect && states_[i] == TagState::Selected) {
                states_[i] = TagState::Ready;
            }
            continue;
        }
        if (auto response = Respond(i, command, params, (flags & kFlagOption) != 0)) {
            responses.push_back(*response);
        }
    }
    if (responses.empty()) {
        return "[]";
    }
    return responses.size() == 1 ? '[' + ToHex(responses.front()) + ']' : QByteArray("[z]");
}

std::optional<QByteArray> Iso15693Field::Respond(size_t index, quint8 command,
                                                 const QByteArray& params, bool option) {
    auto& tag = tags_[index];
    auto& state = states_[index];
    switch (command) {
    case kStayQuiet:
        state = TagState::Quiet;
        return std::nullopt;
    case kSelect:
    case kResetToReady:
        if (!params.isEmpty()) {
            return Error(kErrorNotRecognised);
        }
        state = command == kSelect ? TagState::Selected : TagState::Ready;
        return Ok();
    case kReadSingleBlock:
        return params.size() == 1 ? ReadBlocks(tag, At(params, 0), 1, option)
                                  : Error(kErrorNotRecognised);
    case kReadMultipleBlocks:
        if (tag.readMultiple == BoardScenario::ReadMultiple::Ignores) {
            return std::nullopt;
        }
        if (tag.readMultiple == BoardScenario::ReadMultiple::Refuses) {
            return Error(kErrorNotSupported);
        }
        return params.size() == 2 ? ReadBlocks(tag, At(params, 0), At(params, 1) + 1, option)
                                  : Error(kErrorNotRecognised);
    case kGetBlockSecurity:
        return params.size() == 2 ? BlockSecurity(tag, At(params, 0), At(params, 1) + 1)
                                  : Error(kErrorNotRecognised);
    case kWriteSingleBlock:
        return WriteBlock(tag, params);
    case kLockBlock:
        return LockBlock(tag, params);
    case kWriteAfi:
        return WriteByte(&tag.afi, tag.afiLocked, params);
    case kLockAfi:
        return LockByte(&tag.afiLocked, params);
    case kWriteDsfid:
        return WriteByte(&tag.dsfid, tag.dsfidLocked, params);
    case kLockDsfid:
        return LockByte(&tag.dsfidLocked, params);
    case kGetSystemInfo:
        return params.isEmpty() ? SystemInformation(tag) : Error(kErrorNotRecognised);
    default:
        return Error(kErrorNotSupported);
    }
}

} // namespace sim
