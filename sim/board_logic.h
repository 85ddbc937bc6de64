#pragma once

#include "board_scenario.h"
#include "iso15693_field.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace sim {

// What the board does with one host frame payload: its command set, the TRF7960 switches and
// registers, the protocol the RF front end is set up for, and the field of tags. Replies are
// the board's ASCII texts; some commands get none.
class BoardLogic {
public:
    enum class Mode { None, Iso15693, Iso14443A, Iso14443B };

    static constexpr int kRegisterCount = 32;
    static constexpr int kChipStatusControl = 0x00;
    static constexpr int kIsoControl = 0x01;

    explicit BoardLogic(const BoardScenario& scenario);

    // The payload is the hexadecimal text of a host frame; nothing comes back for the commands
    // the board answers with silence.
    std::optional<QByteArray> Handle(QByteArrayView payload);

    // The board lost power: switches, registers and mode back to their start values and every
    // tag ready. Tag memory is the tags' own and stays.
    void PowerUp();

    // Tags and cards enter and leave: the field becomes the scenario's (its identification text
    // stays). ISO 15693 tags that stay keep their memory and state.
    void ChangeField(const BoardScenario& scenario);

    bool TrfEnabled() const { return trfEnabled_; }
    bool AgcOn() const { return agcOn_; }
    bool MainChannelAm() const { return mainChannelAm_; }
    int Register(int address) const { return registers_.at(static_cast<size_t>(address)); }
    Mode ActiveMode() const { return mode_; }
    const Iso15693Field& Tags15693() const { return field15693_; }

private:
    std::optional<QByteArray> Dispatch(const QByteArray& bytes);
    bool WriteRegisters(const QByteArray& pairs);
    bool Hears(Mode mode) const { return trfEnabled_ && mode_ == mode; }

    QByteArray identification_;
    std::vector<BoardScenario::Iso14443ACard> cardsA_;
    std::vector<BoardScenario::Iso14443BCard> cardsB_;
    Iso15693Field field15693_;

    bool trfEnabled_ = true;
    bool agcOn_ = false;
    bool mainChannelAm_ = true;
    std::array<int, kRegisterCount> registers_{};
    Mode mode_ = Mode::None;
    Mode armedMode_ = Mode::None; // set up by 0A / 0B, active after the next register write
};

} // namespace sim
