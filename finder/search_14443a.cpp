#include "finder/search_14443a.h"

#include "finder/iso14443_exchanges.h"
#include "finder/tag_id_rules.h"
#include "link/reader_commands.h"

namespace {

constexpr Iso14443Exchanges kIso14443A{kSetUp14443A, kRegisters14443A, kAnticollision14443A,
                                       Iso14443AIdRule};

} // namespace

int SetUp14443A() {
    return SetUpIso14443(kIso14443A);
}

int Anticollision14443A(QString& reply) {
    return RequestIso14443(kIso14443A, reply);
}

int Search14443A(IdList& ids) {
    return SearchIso14443(kIso14443A, ids);
}
