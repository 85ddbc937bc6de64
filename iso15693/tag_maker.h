#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Who made the chip of an ISO 15693 tag, read from its UID. The UID's most significant byte is
// E0; the next is the IC manufacturer's code of the ISO/IEC 7816-6 register; several makers then
// give the chip family in the bits that follow. UIDs here are as the tool shows them, most
// significant byte first (the air sends them the other way round).
struct TagMaker {
    enum class Kind {
        Known,       // the code is in the register table
        UnknownCode, // an ISO 15693 UID whose code the table lacks
        NotIso15693, // no UID of 8 bytes starting with E0
    };
    Kind kind = Kind::NotIso15693;
    int code = -1; // the manufacturer code; -1 for NotIso15693
    QString maker; // the register's name; empty unless Known
    QString chip;  // the family the maker's data sheets give for these UID bits; may be empty

    // "NXP Semiconductors ICODE SLIX", "maker code 0x7F (not in the table)" or
    // "not an ISO 15693 UID".
    QString Text() const;
};

TagMaker MakerOfUid(const QString& uid);

// The tables behind MakerOfUid, kept together in tag_maker_table.cpp.
struct IcManufacturer {
    int code;
    const char* name;
};

// A chip family: the UIDs u with (u & mask) == value, most significant byte first. The first
// rule that matches wins, so a narrower rule stands before a wider one of the same maker.
struct ChipFamilyRule {
    std::uint64_t mask;
    std::uint64_t value;
    const char* family;
};

std::span<const IcManufacturer> IcManufacturers();
std::span<const ChipFamilyRule> ChipFamilyRules();
