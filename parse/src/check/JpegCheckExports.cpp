// Three small exports over one client stream: the conformance check, the copy of the first frame
// header into another stream, and the test for the maker's optional-data trailer. Each checks the
// hooks it needs, opens the stream with mode 1, runs its operation through a parser stream and
// closes the stream again.
#include <cstring>

#include "bundle/BundleExport.h"
#include "check/JpegConformance.h"
#include "jpeg/JpegScanner.h"
#include "qlParse.h"
#include "stream/OpenedStream.h"

namespace {

// The last 64 bytes of a file that carries the trailer begin with these 21.
constexpr char kTrailerId[21] = "ORVAN OPTIONAL DATA\0";
constexpr uint32_t kTrailerSize = 64;

bool hasCheckHooks(const qllStream* s)
{
    return qlHasReadHooks(s) && s->open && s->close;
}

// The conformance check reports its tag-rule code as the plain number 81.
int32_t exportCheckStatus(qlInternalStatus s)
{
    return s == qlstatus::kBadArgument ? 81 : qlMapStatus(s);
}

// The operation's status, or the failure a client hook reported during it.
template <typename Operation>
int32_t runOpened(qllStream* stream, Operation operation)
{
    return qlRunOnOpenedStream(stream, 1, [&](qlClientAdapter& adapter) {
        const int32_t mapped = operation(&adapter.stream);
        return adapter.clientStatus ? adapter.clientStatus : mapped;
    });
}

qlInternalStatus readTrailer(qlParserStream* stream, int16_t* hasTrailer)
{
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return s;
    qlBufReaderScope scope(reader);
    const int64_t at = int64_t(qlBufReaderLength(&reader)) - kTrailerSize;
    if (at < 0)
        return qlstatus::kReaderPastEnd;
    uint8_t trailer[kTrailerSize];
    if (const qlInternalStatus s = qlBufReaderSeekTo(&reader, static_cast<uint64_t>(at)))
        return s;
    if (const qlInternalStatus s = qlBufReaderRead(&reader, kTrailerSize, trailer))
        return s;
    *hasTrailer = std::memcmp(trailer, kTrailerId, sizeof kTrailerId) == 0 ? 1 : 0;
    return 0;
}

}  // namespace

PANOQUILT_EXPORT int32_t QLParseJpegCheck(qllStream* stream, uint32_t unused, uint16_t* failingTag, int16_t* rotated)
{
    if (!hasCheckHooks(stream))
        return qlstatus::kExportBadArgument;
    return runOpened(stream, [&](qlParserStream* parser) {
        return exportCheckStatus(qlJpegCheckStream(parser, unused, failingTag, rotated));
    });
}

PANOQUILT_EXPORT int32_t QLParseHasOrvanOptionalData(qllStream* stream, int16_t* hasTrailer)
{
    if (!hasCheckHooks(stream) || !hasTrailer)
        return qlstatus::kExportBadArgument;
    return runOpened(stream, [&](qlParserStream* parser) { return qlMapStatus(readTrailer(parser, hasTrailer)); });
}

PANOQUILT_EXPORT int32_t QLParseGetSOFData(qllStream* jpeg, qllStream* output)
{
    if (!hasCheckHooks(jpeg) || !output || !output->open || !output->seek || !output->tell || !output->write ||
        !output->close)
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Open(jpeg, 1, &err);
    if (err)
        return static_cast<int32_t>(err);
    qlClientAdapter in, out;
    qlParserStreamOnClient(jpeg, &in);
    qlParserStreamOnClient(output, &out);
    const qlInternalStatus s = qlCopyJpegFrameHeader(&in.stream, &out.stream);
    int32_t result = in.clientStatus ? in.clientStatus : out.clientStatus ? out.clientStatus : qlMapStatus(s);
    // The JPEG stream's close status is returned even when the copy failed.
    QllStream_Close(jpeg, &err);
    if (err)
        result = static_cast<int32_t>(err);
    return result;
}
