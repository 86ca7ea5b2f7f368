#include "module/qlRawModule.h"

#include <cstring>
#include <new>

#include "module/qlCreationChecks.h"
#include "qlRawModStatus.h"

namespace {

bool canRead(const qllStream* s)
{
    return s && s->open && s->read && s->seek && s->close;
}

int32_t closeStream(qllStream* s)
{
    qllStatus status = 0;
    s->close(s->context, &status);
    return status;
}

}  // namespace

int32_t qlCreateRawObject(const qlRawModProfile& profile, qlDevelopInfoReader reader, qllStream* rawFile,
                          qlcRawInfo** out)
{
    if (!out)
        return QL_RAW_BAD_SETTING;
    if (!canRead(rawFile))
        return QL_RAW_MISSING;
    auto info = std::make_unique<qlVKFdevelopInfo>();
    std::memset(info.get(), 0, sizeof *info);
    qllStatus status = 0;
    rawFile->open(rawFile->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    int32_t s = reader(rawFile, info.get());
    if (s == 0)
        s = qlCheckDevelopInfo(profile, *info);
    if (s) {
        closeStream(rawFile);
        return s;
    }
    qlDescrambleBlock(profile.scrambleKey, QL_WB_BLOCK_BYTES, info->wbBlock);
    qlDescrambleBlock(profile.scrambleKey, QL_DEVELOP_TABLE_BYTES, info->developTable);
    const int32_t closed = closeStream(rawFile);
    auto* raw = new (std::nothrow) qlcRawInfo(profile, rawFile, *info);
    if (!raw)
        return QL_RAW_NO_MEMORY;
    *out = raw;
    return closed;
}

int32_t qlDisposeRawObject(qlcRawInfo* raw)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    delete raw;
    return 0;
}

int32_t qlReplaceStreamOfRaw(qlcRawInfo* raw, qllStream* newSource)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    raw->ReplaceStream(newSource);
    return 0;
}

int32_t qlUnFocusRawObject(qlcRawInfo* raw)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    raw->UnFocus();
    return 0;
}
