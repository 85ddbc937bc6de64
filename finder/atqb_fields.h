#pragma once

#include <QString>

#include <optional>

// The parts of an ISO/IEC 14443-3 ATQB: "50", the PUPI (4 bytes), the application data
// (4 bytes) and the protocol info (3 bytes), each as received.
struct AtqbFields {
    QString pupi;
    QString applicationData;
    QString protocolInfo;
};

// The fields of an ATQB that the ISO 14443B rule accepts; nothing for any other field.
std::optional<AtqbFields> ReadAtqbFields(const QString& field);
