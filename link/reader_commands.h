#pragma once

// The payloads the reader board takes, as hexadecimal text handed to SendCommand.

// Identification; a reader answers with a text holding kReaderMarker.
inline constexpr char kIdentify[] = "FF";
inline constexpr char kReaderMarker[] = "TRF79";

// The TRF7960 itself. While disabled, the link lets only kDisableTrf through.
inline constexpr char kEnableTrf[] = "0300";
inline constexpr char kDisableTrf[] = "03FF";

// AGC and the main receive channel.
inline constexpr char kAgcOn[] = "F0FF";
inline constexpr char kAgcOff[] = "F000";
inline constexpr char kMainChannelAm[] = "F1FF";
inline constexpr char kMainChannelAmOff[] = "F100";

// First set-up command of each protocol; sent with the port closed right after the write, so no
// reply is ever read.
inline constexpr char kSetUp15693FullPower[] = "0CFF";
inline constexpr char kSetUp15693HalfPower[] = "0C00";
inline constexpr char kSetUp14443A[] = "0AFF";
inline constexpr char kSetUp14443B[] = "0BFF";

// Register write: "10" and address/value pairs. Address 00 is the chip status control register
// (21 full power, 31 half power), address 01 the ISO control register.
inline constexpr char kRegisterWrite[] = "10";
inline constexpr char kChipStatusFullPower[] = "0021";
inline constexpr char kChipStatusHalfPower[] = "0031";
inline constexpr char kIsoControlAddress[] = "01";
inline constexpr char kRegisters14443A[] = "1000210109";
inline constexpr char kRegisters14443B[] = "100021010C";

// ISO 15693: "14" runs an inventory over the slots, "18" hands a request to a tag.
inline constexpr char kInventory15693[] = "14";
inline constexpr char kRequest15693[] = "18";

// ISO 14443A anticollision and ISO 14443B request (REQB).
inline constexpr char kAnticollision14443A[] = "A001";
inline constexpr char kRequest14443B[] = "B004";
