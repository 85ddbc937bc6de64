#include "finder/atqb_fields.h"

#include "finder/tag_id_rules.h"

namespace {

constexpr qsizetype kApplicationDataAt = 10;
constexpr qsizetype kProtocolInfoAt = 18;
constexpr qsizetype kFourBytes = 8;
constexpr qsizetype kThreeBytes = 6;

} // namespace

std::optional<AtqbFields> ReadAtqbFields(const QString& field) {
    const FieldVerdict verdict = Iso14443BIdRule(field);
    if (!verdict.id)
        return std::nullopt;
    return AtqbFields{*verdict.id, field.mid(kApplicationDataAt, kFourBytes),
                      field.mid(kProtocolInfoAt, kThreeBytes)};
}
