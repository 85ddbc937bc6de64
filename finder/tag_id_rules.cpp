#include "finder/tag_id_rules.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kIso15693UidDigits = 16;
constexpr qsizetype kAtqbDigits = 24;
constexpr qsizetype kPupiDigits = 8;

FieldVerdict Accept(const QString& id) {
    return FieldVerdict{id, QString()};
}

} // namespace

FieldVerdict Iso15693IdRule(const QString& field) {
    if (field.size() != kIso15693UidDigits)
        return {};
    return Accept(ReverseHexBytes(field));
}

FieldVerdict Iso14443AIdRule(const QString& field) {
    switch (field.size()) {
    case 10:
    case 18:
    case 26:
        return Accept(field);
    default:
        return {};
    }
}

FieldVerdict Iso14443BIdRule(const QString& field) {
    if (field.size() != kAtqbDigits)
        return FieldVerdict{std::nullopt, QString::fromLatin1(kShortReplyNote)};
    QString pupi;
    if (SplitAtqb(field, pupi) != 0)
        return {};
    return Accept(pupi);
}

int SplitAtqb(const QString& atqb, QString& pupi) {
    if (!atqb.startsWith(QLatin1String("50")))
        return 1;
    pupi = atqb.mid(2, kPupiDigits);
    return 0;
}
