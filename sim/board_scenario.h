#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The field of tags and cards a simulated board sees, plus its identification text.
// UIDs and PUPIs hold the bytes as a person reads them (most significant first); block memory is
// in tag memory order, as it travels.
class BoardScenario {
public:
    static constexpr quint8 kAllSystemInfo = 0x0F;

    // How a tag meets Read Multiple Blocks, an optional command of ISO 15693-3: some tags answer
    // it, some answer with error 01 (not supported), some do not answer at all.
    enum class ReadMultiple { Answers, Refuses, Ignores };

    struct Iso15693Tag {
        quint64 uid = 0;
        quint8 dsfid = 0x00;
        quint8 afi = 0x00;
        int blockSize = 4;
        int blockCount = 8;
        QByteArray memory; // blockSize * blockCount bytes
        std::vector<bool> locked;
        quint8 signal = 0x1A;
        bool afiLocked = false;
        bool dsfidLocked = false;
        quint8 icReference = 0x01;
        // Which fields its Get System Information answer carries (ISO 15693 information
        // flags): 01 DSFID, 02 AFI, 04 memory size, 08 IC reference.
        quint8 infoFlags = kAllSystemInfo;
        ReadMultiple readMultiple = ReadMultiple::Answers;

        QByteArray Block(int block) const { return memory.mid(block * blockSize, blockSize); }
    };

    struct Iso14443ACard {
        QByteArray uid; // 4, 7 or 10 bytes, uid0 first
    };

    struct Iso14443BCard {
        QByteArray pupi;            // 4 bytes
        QByteArray applicationData; // 4 bytes
        QByteArray protocolInfo;    // 3 bytes
    };

    static constexpr int kMaxBlockSize = 32;
    static constexpr int kMaxBlockCount = 256;
    static const char* const kDefaultIdentification;

    // A tag given as {"dump": "file.json"} (a talven-cli dump file, optionally with "signal")
    // is read from that file, a relative path taken from baseDir (the scenario file's folder).
    static std::optional<BoardScenario> FromJson(const QByteArray& json, QString* error,
                                                 const QString& baseDir = QString());
    static std::optional<BoardScenario> FromFile(const QString& path, QString* error);

    // An ISO 15693 tag with zeroed memory of the given shape.
    static Iso15693Tag MakeTag(quint64 uid, int blockSize = 4, int blockCount = 8);

    QString identification = QString::fromLatin1(kDefaultIdentification);
    std::vector<Iso15693Tag> iso15693;
    std::vector<Iso14443ACard> iso14443a;
    std::vector<Iso14443BCard> iso14443b;
};
