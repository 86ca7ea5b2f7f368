// The develop parameter table every file carries, and the module's own reference tables that a
// develop compares it with.
#pragma once

#include <stdint.h>

#include "info/qlDevelopInfo.h"
#include "qlRawModProfile.h"

enum { QL_DEVELOP_TABLE_WORDS = QL_DEVELOP_TABLE_BYTES / 2 };

// The module-wide state that the original kept in process-wide storage: the copy of the file's
// table that the stages read. It travels with the RAW object, so two objects never share it.
struct qlRawModContext {
    const qlRawModProfile* profile = nullptr;
    uint16_t developTable[QL_DEVELOP_TABLE_WORDS] = {};
};

// The table id of a codec of the profile, or 0 when the profile has no such codec.
uint16_t qlTableIdOfCodec(const qlRawModProfile& profile, uint32_t codecId);

// The length of the profile's develop tables: its record's table block, at most the framework's.
uint32_t qlDevelopTableBytes(const qlRawModProfile& profile);

// Fills out with the reference table of that table id: id, version, size, word 3, then the
// profile's reference words. Always 0.
int32_t qlBuildReferenceTable(const qlRawModProfile& profile, uint16_t tableId, uint16_t out[QL_DEVELOP_TABLE_WORDS]);

// Copies the (unscrambled) table of info into the context and checks it against the reference
// table of the file's codec: 7 for a foreign codec or table id, or a table with the reference
// header that differs anywhere; a table whose header differs is accepted unread.
int32_t qlCheckDevelopTable(qlRawModContext& context, const qlDevelopInfo& info);

// Reads a 16-bit word of the context's table (the stages' settings).
inline uint16_t qlTableSetting(const qlRawModContext& context, int word)
{
    return context.developTable[word];
}
