#include "module/qlDevelopTable.h"

#include <algorithm>
#include <cstring>

uint16_t qlTableIdOfCodec(const qlRawModProfile& profile, uint32_t codecId)
{
    for (const qlRawModCodec& c : profile.codecs)
        if (c.codecId == codecId)
            return c.tableId;
    return 0;
}

uint32_t qlDevelopTableBytes(const qlRawModProfile& profile)
{
    if (!profile.developInfo || profile.developInfo->developTable.bytes == 0)
        return QL_DEVELOP_TABLE_BYTES;
    return std::min<uint32_t>(profile.developInfo->developTable.bytes, QL_DEVELOP_TABLE_BYTES);
}

int32_t qlBuildReferenceTable(const qlRawModProfile& profile, uint16_t tableId, uint16_t out[QL_DEVELOP_TABLE_WORDS])
{
    std::memset(out, 0, QL_DEVELOP_TABLE_BYTES);
    const uint32_t bytes = qlDevelopTableBytes(profile);
    out[0] = tableId;
    out[1] = profile.tableVersion;
    for (const qlRawModCodec& c : profile.codecs)
        if (c.tableId == tableId && c.tableVersion != 0)
            out[1] = c.tableVersion;
    out[2] = uint16_t(bytes);
    out[3] = profile.tableWord3;
    const auto put = [out, words = bytes / 2](std::span<const qlTableWord> list) {
        for (const qlTableWord& w : list)
            if (w.word >= 4 && w.word < words)
                out[w.word] = w.value;
    };
    put(profile.referenceWords);
    for (const qlRawModCodec& c : profile.codecs)
        if (c.tableId == tableId)
            put(c.ownWords);
    return 0;
}

int32_t qlCheckDevelopTable(qlRawModContext& context, const qlDevelopInfo& info)
{
    // A table shorter than the framework's leaves the rest of the copy zero.
    std::memset(context.developTable, 0, sizeof context.developTable);
    std::memcpy(context.developTable, info.developTable, info.developTableBytes);
    const uint16_t tableId = qlTableIdOfCodec(*context.profile, info.codecId);
    if (tableId == 0)
        return QL_RAW_UNSUPPORTED;
    uint16_t reference[QL_DEVELOP_TABLE_WORDS];
    qlBuildReferenceTable(*context.profile, tableId, reference);
    const uint16_t* file = context.developTable;
    if (file[0] != tableId)
        return QL_RAW_UNSUPPORTED;
    // Another version of the table is the camera's own tuning and is taken as it is.
    if (file[0] != reference[0] || file[1] != reference[1] || file[3] != reference[3])
        return 0;
    // Only the module's table length is compared: the copy beyond it is zero in both.
    return std::memcmp(file, reference, qlDevelopTableBytes(*context.profile)) == 0 ? 0 : QL_RAW_UNSUPPORTED;
}
