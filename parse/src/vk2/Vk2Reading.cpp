// The two readers the second-generation RAW module binds for VK2 files: the header with the IFD
// chain, and a request list run over the IFD tree from a given offset. Neither opens or closes
// the module's stream.
#include <cstring>

#include "bundle/BundleExport.h"
#include "exif/ExifRequests.h"
#include "qlParse.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "tiff/TiffAccess.h"

namespace {

constexpr uint32_t kHeaderSize = 16;

bool isVk2Header(const uint8_t* h, uint8_t* order)
{
    if (h[8] != 'V' || h[9] != 'K' || h[10] != 2 || h[11] != 0)
        return false;
    if (h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A && h[3] == 0) {
        *order = 0;
        return true;
    }
    if (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 0x2A) {
        *order = 1;
        return true;
    }
    return false;
}

// IFD1 to IFD3 from the next-IFD links; false when a link cannot be followed.
bool followChain(qlParserStream* stream, uint8_t order, qlVK2BaseInfo* info)
{
    qlBufReader reader;
    if (qlBufReaderOpen(stream, 1024, &reader) != 0)
        return false;
    qlBufReaderScope scope(reader);
    for (int k = 0; k < 3; ++k) {
        const uint32_t at = info->ifdOffset[k];
        uint8_t b[4];
        if (at == 0 || qlBufReaderSeekTo(&reader, at) != 0 || qlBufReaderRead(&reader, 2, b) != 0)
            return false;
        const uint32_t count = qlTiffGet16(b, order);
        if (qlBufReaderSeekTo(&reader, uint64_t(at) + 2 + uint64_t(count) * qltiff::kEntrySize) != 0 ||
            qlBufReaderRead(&reader, 4, b) != 0)
            return false;
        info->ifdOffset[k + 1] = qlTiffGet32(b, order);
    }
    return true;
}

}  // namespace

PANOQUILT_EXPORT int32_t qlParseGetVK2BaseInfo(qllStream* stream, qlVK2BaseInfo* info, uint8_t* byteOrder,
                                                int16_t followChainFlag)
{
    if (!stream || !stream->seek || !stream->read || !info || !byteOrder)
        return qlstatus::kExportBadArgument;
    qlClientAdapter adapter;
    qlParserStreamOnClient(stream, &adapter);
    uint8_t header[kHeaderSize];
    uint16_t err = 0;
    const uint32_t got = qlParserStreamReadAll(&adapter.stream, header, kHeaderSize, &err);
    if (err || got != kHeaderSize)
        return adapter.clientStatus ? adapter.clientStatus : qlMapStatus(err ? err : qlstatus::kReaderPastEnd);
    uint8_t order = 0;
    if (!isVk2Header(header, &order))
        return qlstatus::kExportBadFormat;
    *byteOrder = order;
    info->ifdOffset[0] = qlTiffGet32(header + 4, order);
    if (followChainFlag == 0)
        return 0;
    // The chain is walked with tell and seek through a reader; without a tell hook it cannot be.
    if (!stream->tell || !followChain(&adapter.stream, order, info))
        return qlstatus::kExportBadFormat;
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseVK2Property(qllStream* stream, uint32_t ifdOffset, uint16_t byteOrder,
                                             qlExifPropRequest* list)
{
    if (!qlHasReadHooks(stream) || !list)
        return qlstatus::kExportBadArgument;
    qlClientAdapter adapter;
    qlParserStreamOnClient(stream, &adapter);
    const int32_t s = qlReadIfdPropertiesFromStream(&adapter.stream, ifdOffset, static_cast<uint8_t>(byteOrder != 0),
                                                    list);
    return adapter.clientStatus ? adapter.clientStatus : s;
}
