#pragma once

#include <QString>

// The texts of the ISO 15693 set-up, in the order it sends them.

// The power command that starts the set-up: full power unless halfPower is set.
QString Iso15693PowerCommand(int halfPower);

// The TRF7960 ISO control value: 1 out of 256 coding, high data rate and double sub-carrier each
// add their bit to 1 out of 4 at low rate on one sub-carrier (0).
int IsoControlValue(int codingMode, int highDataRate, int doubleSubCarrier);

// Writes the chip status control register (power) and the ISO control register.
QString Iso15693RegisterWrite(int halfPower, int isoControlValue);
