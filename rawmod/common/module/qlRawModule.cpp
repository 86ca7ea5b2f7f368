/*
 * Makes and disposes RAW objects and passes stream changes and idle requests on to them. Creation
 * opens the stream, reads and checks the record, unscrambles it, closes the stream and only then
 * builds the object. The object keeps the stream pointer, so the stream must outlive it or be
 * replaced.
 */
#include "module/qlRawModule.h"

#include <cstring>
#include <new>
#include <vector>

#include "module/qlCreationChecks.h"
#include "qlRawModStatus.h"

namespace {

bool canRead(const qllStream* s)
{
    // Write is not asked for, as creation only reads.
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
    if (!profile.developInfo)
        return QL_RAW_UNSUPPORTED;
    const qlDevelopInfoLayout& layout = *profile.developInfo;
    std::vector<uint8_t> record;
    auto info = std::make_unique<qlDevelopInfo>();
    try {
        record.assign(layout.recordBytes, 0);
    } catch (const std::bad_alloc&) {
        return QL_RAW_NO_MEMORY;
    }
    qllStatus status = 0;
    rawFile->open(rawFile->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    int32_t s = reader(rawFile, layout, record.data());
    if (s == 0) {
        // This first reading serves the checks, which see the record as the file stores it, still
        // scrambled.
        qlReadDevelopInfoFields(layout, record, *info);
        s = qlCheckDevelopInfo(profile, *info, record);
    }
    if (s) {
        // The close status is dropped so that the caller gets the error that stopped creation.
        closeStream(rawFile);
        return s;
    }
    qlDescrambleDevelopInfo(layout, profile.scrambleKey, record);
    // Read again so that the fields reflect the unscrambled bytes.
    qlReadDevelopInfoFields(layout, record, *info);
    const int32_t closed = closeStream(rawFile);
    auto* raw = new (std::nothrow) qlcRawInfo(profile, rawFile, std::move(record), *info);
    if (!raw)
        return QL_RAW_NO_MEMORY;
    *out = raw;
    // The object is already in out here, so a nonzero close status still comes with an object to
    // dispose.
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
