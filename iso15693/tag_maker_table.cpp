// The makers and chip families behind a tag's UID, as data.
//
// Makers: the register of IC manufacturers of ISO/IEC 7816-6 (kept by the registration
// authority of ISO/IEC JTC 1/SC 17), which ISO/IEC 15693-3 uses for the UID's second byte.
// Chip families: the UID sections of the makers' public data sheets (NXP ICODE SLI, SLIX, SLIX2,
// SLI-S, SLIX-S, SLI-L, SLIX-L, ICODE DNA and NTAG 5; Texas Instruments Tag-it HF-I Standard,
// Plus and Pro; STMicroelectronics LRI, M24LR and ST25DV; Infineon my-d; Fujitsu MB89R).
// A family is given only where those bits name it; a maker's other UIDs show the maker alone.
#include "tag_maker.h"

namespace {

constexpr IcManufacturer kManufacturers[] = {
    {0x01, "Motorola"},
    {0x02, "STMicroelectronics"},
    {0x03, "Hitachi"},
    {0x04, "NXP Semiconductors"},
    {0x05, "Infineon Technologies"},
    {0x06, "Cylink"},
    {0x07, "Texas Instruments"},
    {0x08, "Fujitsu"},
    {0x09, "Matsushita Electronics"},
    {0x0A, "NEC"},
    {0x0B, "Oki Electric Industry"},
    {0x0C, "Toshiba"},
    {0x0D, "Mitsubishi Electric"},
    {0x0E, "Samsung Electronics"},
    {0x0F, "Hynix"},
    {0x10, "LG Semiconductors"},
    {0x11, "Emosyn-EM Microelectronics"},
    {0x12, "INSIDE Technology"},
    {0x13, "ORGA Kartensysteme"},
    {0x14, "Sharp"},
    {0x15, "Atmel"},
    {0x16, "EM Microelectronic-Marin"},
    {0x17, "KSW Microtec"},
    {0x18, "ZMD"},
    {0x19, "Xicor"},
    {0x1A, "Sony"},
    {0x1B, "Malaysia Microelectronic Solutions"},
    {0x1C, "Emosyn"},
    {0x1D, "Shanghai Fudan Microelectronics"},
    {0x1E, "Magellan Technology"},
    {0x1F, "Melexis"},
    {0x20, "Renesas Technology"},
    {0x21, "TAGSYS"},
    {0x22, "Transcore"},
    {0x23, "Shanghai Belling"},
    {0x24, "Masktech"},
    {0x25, "Innovision Research and Technology"},
    {0x26, "Hitachi ULSI Systems"},
    {0x27, "Cypak"},
    {0x28, "Ricoh"},
    {0x29, "ASK"},
    {0x2A, "Unicore Microsystems"},
    {0x2B, "Dallas Semiconductor / Maxim"},
    {0x2C, "Impinj"},
    {0x2D, "RightPlug Alliance"},
    {0x2E, "Broadcom"},
    {0x2F, "MStar Semiconductor"},
    {0x30, "BeeDar Technology"},
    {0x31, "RFIDsec"},
    {0x32, "Schweizer Electronic"},
    {0x33, "AMIC Technology"},
    {0x34, "Mikron"},
    {0x35, "Fraunhofer Institute for Photonic Microsystems"},
    {0x36, "IDS Microchip"},
    {0x37, "Kovio"},
    {0x38, "HMT Microelectronic"},
    {0x39, "Silicon Craft Technology"},
    {0x3A, "Advanced Film Device"},
    {0x3B, "Nitecrest"},
    {0x3C, "Verayo"},
    {0x3D, "HID Global"},
    {0x3E, "Productivity Engineering"},
    {0x3F, "ams (austriamicrosystems)"},
    {0x40, "Gemalto"},
    {0x41, "Renesas Electronics"},
    {0x42, "3Alogics"},
    {0x43, "Top TroniQ Asia"},
    {0x44, "Gentag"},
    {0x45, "Invengo Information Technology"},
    {0x46, "Guangzhou Sysur Microelectronics"},
    {0x47, "CEITEC"},
    {0x48, "Shanghai Quanray Electronics"},
    {0x49, "MediaTek"},
    {0x4A, "Angstrem"},
    {0x4B, "Celisic Semiconductor"},
    {0x4C, "LEGIC Identsystems"},
    {0x4D, "Balluff"},
    {0x4E, "Oberthur Technologies"},
    {0x4F, "Silterra Malaysia"},
    {0x50, "DELTA Danish Electronics, Light & Acoustics"},
    {0x51, "Giesecke & Devrient"},
    {0x52, "Shenzhen China Vision Microelectronics"},
    {0x53, "Shanghai Feiju Microelectronics"},
    {0x54, "Intel"},
    {0x55, "Microsensys"},
    {0x56, "Sonix Technology"},
    {0x57, "Qualcomm Technologies"},
    {0x58, "Realtek Semiconductor"},
    {0x59, "Freevision Technologies"},
    {0x5A, "Giantec Semiconductor"},
    {0x5B, "Angstrem-T"},
    {0x5C, "STARCHIP"},
    {0x5D, "SPIRTECH"},
    {0x5E, "GANTNER Electronic"},
    {0x5F, "Nordic Semiconductor"},
};

// Masks over the UID, most significant byte first: E0, maker code, then the maker's bits.
constexpr std::uint64_t kMakerMask = 0xFFFF000000000000ULL;
// NXP: the byte after the code is the IC type; for SLI, SLI-S and SLI-L the type indicator
// bits (bits 36 and 35 of the UID) then tell the original chip from its X, X2 and DNA heirs.
constexpr std::uint64_t kNxpTypeMask = 0xFFFFFF1800000000ULL;
// Texas Instruments: the upper seven bits of the byte after the code.
constexpr std::uint64_t kTiTypeMask = 0xFFFFFE0000000000ULL;
// STMicroelectronics: the byte after the code is the IC reference.
constexpr std::uint64_t kStReferenceMask = 0xFFFFFF0000000000ULL;

constexpr ChipFamilyRule kFamilies[] = {
    {kNxpTypeMask, 0xE004010000000000ULL, "ICODE SLI"},
    {kNxpTypeMask, 0xE004011000000000ULL, "ICODE SLIX"},
    {kNxpTypeMask, 0xE004010800000000ULL, "ICODE SLIX2"},
    // These type bits are shared by ICODE DNA and the NTAG 5 ICs (switch, link, boost).
    {kNxpTypeMask, 0xE004011800000000ULL, "ICODE DNA or NTAG 5"},
    {kNxpTypeMask, 0xE004020000000000ULL, "ICODE SLI-S"},
    {kNxpTypeMask, 0xE004021000000000ULL, "ICODE SLIX-S"},
    {kNxpTypeMask, 0xE004030000000000ULL, "ICODE SLI-L"},
    {kNxpTypeMask, 0xE004031000000000ULL, "ICODE SLIX-L"},

    {kTiTypeMask, 0xE007C40000000000ULL, "Tag-it HF-I Pro"},
    {kTiTypeMask, 0xE007C00000000000ULL, "Tag-it HF-I Standard"},
    {kTiTypeMask, 0xE007800000000000ULL, "Tag-it HF-I Plus (chip)"},
    {kTiTypeMask, 0xE007000000000000ULL, "Tag-it HF-I Plus (inlay)"},

    {kStReferenceMask, 0xE002200000000000ULL, "LRI2K"},
    {kStReferenceMask, 0xE002280000000000ULL, "LRIS2K"},
    {kStReferenceMask, 0xE002440000000000ULL, "LRIS64K"},
    {kStReferenceMask, 0xE0022C0000000000ULL, "M24LR64-R"},
    {kStReferenceMask, 0xE0025A0000000000ULL, "M24LR04E-R"},
    {kStReferenceMask, 0xE0024E0000000000ULL, "M24LR16E-R"},
    {kStReferenceMask, 0xE0025E0000000000ULL, "M24LR64E-R"},
    {kStReferenceMask, 0xE002240000000000ULL, "ST25DV04K"},
    {kStReferenceMask, 0xE002260000000000ULL, "ST25DV16K or ST25DV64K"},
    {kStReferenceMask, 0xE002500000000000ULL, "ST25DV04KC"},
    {kStReferenceMask, 0xE002510000000000ULL, "ST25DV16KC or ST25DV64KC"},

    // Every ISO 15693 IC these makers have made belongs to one family.
    {kMakerMask, 0xE005000000000000ULL, "my-d vicinity"},
    {kMakerMask, 0xE008000000000000ULL, "MB89R FRAM"},
};

} // namespace

std::span<const IcManufacturer> IcManufacturers() {
    return kManufacturers;
}

std::span<const ChipFamilyRule> ChipFamilyRules() {
    return kFamilies;
}
