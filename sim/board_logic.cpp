#include "board_logic.h"

#include "hex_text.h"
#include "iso14443_cards.h"

namespace sim {

namespace {

const QByteArray kAcknowledge = "OK";
const QByteArray kError = "ERR";

constexpr quint8 kIdentify = 0xFF;
constexpr quint8 kEnable = 0x03;
constexpr quint8 kAgc = 0xF0;
constexpr quint8 kMainChannel = 0xF1;
constexpr quint8 kWriteRegisters = 0x10;
constexpr quint8 kSetUp15693 = 0x0C;
constexpr quint8 kSetUp14443A = 0x0A;
constexpr quint8 kSetUp14443B = 0x0B;
constexpr quint8 kInventory15693 = 0x14;
constexpr quint8 kRequest15693 = 0x18;
constexpr quint8 kAnticollision14443A = 0xA0;
constexpr quint8 kRequest14443B = 0xB0;

constexpr int kChipStatusAtPowerUp = 0x01;
constexpr int kIsoControlAtPowerUp = 0x02;

// The on/off switches take "FF" or "00"; nothing else.
std::optional<bool> Switch(const QByteArray& args) {
    if (args == QByteArray(1, '\xFF')) {
        return true;
    }
    if (args == QByteArray(1, '\0')) {
        return false;
    }
    return std::nullopt;
}

} // namespace

BoardLogic::BoardLogic(const BoardScenario& scenario)
    : identification_(scenario.identification.toLatin1()), cardsA_(scenario.iso14443a),
      cardsB_(scenario.iso14443b), field15693_(scenario.iso15693) {
    PowerUp();
}

void BoardLogic::PowerUp() {
    trfEnabled_ = true;
    agcOn_ = false;
    mainChannelAm_ = true;
    registers_.fill(0);
    registers_[kChipStatusControl] = kChipStatusAtPowerUp;
    registers_[kIsoControl] = kIsoControlAtPowerUp;
    mode_ = Mode::None;
    armedMode_ = Mode::None;
    field15693_.PowerDown();
}

void BoardLogic::ChangeField(const BoardScenario& scenario) {
    cardsA_ = scenario.iso14443a;
    cardsB_ = scenario.iso14443b;
    field15693_.ChangeTags(scenario.iso15693);
}

std::optional<QByteArray> BoardLogic::Handle(QByteArrayView payload) {
    const auto bytes = ParseHex(payload);
    if (!bytes || bytes->isEmpty()) {
        return kError;
    }
    return Dispatch(*bytes);
}

std::optional<QByteArray> BoardLogic::Dispatch(const QByteArray& bytes) {
    const auto command = static_cast<quint8>(bytes[0]);
    const QByteArray args = bytes.mid(1);
    const auto on = Switch(args);
    switch (command) {
    case kIdentify:
        return args.isEmpty() ? identification_ : kError;
    case kEnable:
        if (!on) {
            return kError;
        }
        // "03FF" disables: the RF field goes off with the chip.
        trfEnabled_ = !*on;
        if (!trfEnabled_) {
            field15693_.PowerDown();
        }
        return kAcknowledge;
    case kAgc:
        if (!on) {
            return kError;
        }
        agcOn_ = *on;
        return kAcknowledge;
    case kMainChannel:
        if (!on) {
            return kError;
        }
        mainChannelAm_ = *on;
        return kAcknowledge;
    case kWriteRegisters:
        if (!WriteRegisters(args)) {
            return kError;
        }
        if (armedMode_ != Mode::None) {
            mode_ = armedMode_;
            armedMode_ = Mode::None;
        }
        return kAcknowledge;
    case kSetUp15693:
        if (!on) {
            return kError;
        }
        mode_ = Mode::Iso15693;
        armedMode_ = Mode::None;
        return std::nullopt;
    case kSetUp14443A:
    case kSetUp14443B:
        if (on != true) {
            return kError;
        }
        mode_ = Mode::None;
        armedMode_ = command == kSetUp14443A ? Mode::Iso14443A : Mode::Iso14443B;
        return std::nullopt;
    case kInventory15693: {
        auto reply = field15693_.Inventory(args, Hears(Mode::Iso15693));
        return reply ? *reply : kError;
    }
    case kRequest15693:
        return field15693_.Execute(args, Hears(Mode::Iso15693));
    case kAnticollision14443A:
        if (args != QByteArray(1, '\x01')) {
            return kError;
        }
        return Hears(Mode::Iso14443A) ? AnticollisionReply(cardsA_) : QByteArray("[]");
    case kRequest14443B:
        if (args != QByteArray(1, '\x04')) {
            return kError;
        }
        return Hears(Mode::Iso14443B) ? RequestBReply(cardsB_) : QByteArray("[]");
    default:
        return kError;
    }
}

bool BoardLogic::WriteRegisters(const QByteArray& pairs) {
    if (pairs.isEmpty() || pairs.size() % 2 != 0) {
        return false;
    }
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        if (static_cast<quint8>(pairs[i]) >= kRegisterCount) {
            return false;
        }
    }
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        registers_[static_cast<quint8>(pairs[i])] = static_cast<quint8>(pairs[i + 1]);
    }
    return true;
}

} // namespace sim
