#include "finder/search_14443b.h"

#include "finder/iso14443_exchanges.h"
#include "finder/tag_id_rules.h"
#include "link/reader_commands.h"

namespace {

constexpr Iso14443Exchanges kIso14443B{kSetUp14443B, kRegisters14443B, kRequest14443B,
                                       Iso14443BIdRule};

} // namespace

int SetUp14443B() {
    return SetUpIso14443(kIso14443B);
}

int Request14443B(QString& reply) {
    return RequestIso14443(kIso14443B, reply);
}

int Search14443B(IdList& ids) {
    return SearchIso14443(kIso14443B, ids);
}
