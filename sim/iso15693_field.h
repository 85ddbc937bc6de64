#pragma once

#include "board_scenario.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace sim {

// The ISO 15693 tags in the board's field, with their memory and their ready / selected / quiet
// states, answering inventories and requests as ISO 15693-3 has them do.
class Iso15693Field {
public:
    enum class TagState { Ready, Selected, Quiet };

    explicit Iso15693Field(std::vector<BoardScenario::Iso15693Tag> tags);

    // Inventory request bytes (flags, command 01, [AFI], mask length, mask) to the reply text:
    // one group per slot. Nothing when the request is malformed. With tagsHear false (field off
    // or another protocol set up) every slot is empty.
    std::optional<QByteArray> Inventory(const QByteArray& request, bool tagsHear);

    // Request bytes (flags, command code, [UID least significant byte first], parameters) to the
    // reply text: "[]" when no tag answers, "[" response "]" for one answer, "[z]" for several.
    QByteArray Execute(const QByteArray& request, bool tagsHear);

    // The field went off: every tag powers down and comes back ready.
    void PowerDown();

    // Tags enter and leave the field: afterwards it holds these. A tag that stays (the same UID)
    // keeps its memory and state; one that enters comes in ready.
    void ChangeTags(std::vector<BoardScenario::Iso15693Tag> tags);

    const std::vector<BoardScenario::Iso15693Tag>& Tags() const { return tags_; }
    TagState State(int index) const { return states_.at(static_cast<size_t>(index)); }

private:
    std::optional<QByteArray> Respond(size_t index, quint8 command, const QByteArray& params,
                                      bool option);

    std::vector<BoardScenario::Iso15693Tag> tags_;
    std::vector<TagState> states_;
};

} // namespace sim
