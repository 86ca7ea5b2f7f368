// The Tintset exports: making blocks (learnt from two pictures or around a given table),
// reading and changing their colour records, applying them, and taking one out of a
// parameter stream.
#include <cstring>
#include <ctime>
#include <vector>

#include "DevExportHandles.h"
#include "DevParamSet.h"
#include "DevStatus.h"
#include "TintsetBlock.h"
#include "TintsetTable.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"
#include "ids/qlIdRegistry.h"
#include "streams/qlStreams.h"
#include "bytes/qlByteOrder.h"

namespace {

using namespace devlib;

// Builds, edits, applies and extracts Tintset blocks, which consist of a fixed-length header
// followed directly by a table. Making a block fills a header in memory and writes it ahead of the
// table; the readers check the header before relying on anything after it. Small helpers wrap the
// stream callbacks and turn a missing one into kBadArgument. Streams opened here are also closed
// here, and an earlier error takes precedence over one from closing. Parameter streams are newest
// at this version, and higher ones are refused.
constexpr uint16_t kNewestParamStreamVersion = 0x800F;
constexpr uint32_t kParamStreamCopySize = 10240;
constexpr uint32_t kParamStreamChunk = 512;
constexpr int32_t kErrNoTintset = kPrefix | 0x50;

timespec NowUtc()
{
    timespec now{};
    // A clock failure gives an all-zero time instead of an error, so making a block never fails
    // for want of a date.
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        now = {};
    return now;
}

int32_t Open(qllStream* s, uint16_t mode)
{
    if (s->open == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->open(s->context, mode, &status);
    return status;
}

int32_t Close(qllStream* s)
{
    if (s->close == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->close(s->context, &status);
    return status;
}

int32_t WriteAll(qllStream* s, const void* bytes, uint32_t length)
{
    if (s->write == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    uint32_t taken = length;
    s->write(s->context, bytes, &taken, &status);
    // The stream reports in taken how much it accepted. A status of 0 with fewer bytes than asked
    // is still a failure here, because a partly written header or table would be unusable.
    return status != 0 ? status : taken != length ? int32_t(QL_STREAM_SHORT_TAKE) : 0;
}

// Opens, reads the header and closes; the header must be one this library can use.
int32_t ReadHeader(qllStream* block, uint8_t header[kTintsetHeaderLength])
{
    int32_t status = Open(block, QLL_OPEN_READ);
    if (status != 0)
        return Prefixed(status);
    // The read callback is tested before use, and failure does not return at once because the
    // stream is already open and has to be closed below.
    status = block->read == nullptr ? kBadArgument : qlStreamReadExact(block, header, kTintsetHeaderLength);
    const int32_t closed = Close(block);
    status = status != 0 ? status : closed;
    return status != 0 ? Prefixed(status) : qlDevCheckTintsetHeader(header);
}

// The header, then whatever writeTable puts after it; the output is closed on every path.
template <class WriteTable>
int32_t WriteBlock(qllStream* output, const uint8_t header[kTintsetHeaderLength], WriteTable writeTable)
{
    // An output that failed to open is not closed; from here on there is a single way out, through
    // the close.
    int32_t status = Open(output, QLL_OPEN_WRITE);
    if (status != 0)
        return Prefixed(status);
    status = WriteAll(output, header, kTintsetHeaderLength);
    // The table is written only after the whole header went out, and writeTable has to use the
    // already open output at its current position.
    if (status == 0)
        status = writeTable();
    const int32_t closed = Close(output);
    return Prefixed(status != 0 ? status : closed);
}

}  // namespace

PANOQUILT_EXPORT int32_t QLDevelopMakeTintsetData(qllStream* source, qllStream* target, const int32_t* size,
                                                  const void* sourceColor, const void* targetColor, uint16_t valueA,
                                                  uint16_t valueB, qllStream* output)
{
    if (source == nullptr || target == nullptr || size == nullptr || sourceColor == nullptr ||
        targetColor == nullptr || output == nullptr)
        return kErrNullPointer;
    // Both dimensions must be positive before they are cast to unsigned below, where -1 would turn
    // into 4294967295.
    if (size[0] <= 0 || size[1] <= 0)
        return kErrBadValue;
    uint8_t header[kTintsetHeaderLength];
    qlDevBuildTintsetHeader(header, sourceColor, targetColor, kTintsetLearnt, valueA, valueB, NowUtc());
    // The lambda captures by reference, which is sound because WriteBlock runs it before
    // returning. Learning therefore takes place while the output is open, straight after the
    // header.
    return WriteBlock(output, header, [&] {
        return qlDevLearnTintsetTable(static_cast<uint32_t>(size[0]), static_cast<uint32_t>(size[1]), source, target,
                                      output);
    });
}

PANOQUILT_EXPORT int32_t QLDevelopMakeTintsetDataFromBinary(const uint8_t* table, const void* sourceColor,
                                                            const void* targetColor, uint16_t valueA, uint16_t valueB,
                                                            qllStream* output)
{
    if (table == nullptr || sourceColor == nullptr || targetColor == nullptr || output == nullptr)
        return kErrNullPointer;
    uint8_t header[kTintsetHeaderLength];
    qlDevBuildTintsetHeader(header, sourceColor, targetColor, kTintsetGiven, valueA, valueB, NowUtc());
    // The table comes without a length, so the caller must guarantee kTintsetTableLength readable
    // bytes.
    return WriteBlock(output, header, [&] { return WriteAll(output, table, kTintsetTableLength); });
}

PANOQUILT_EXPORT int32_t QLDevelopApplyTintsetData(qllStream* source, qllStream* destination, const int32_t* size,
                                                   qllStream* block)
{
    if (source == nullptr || destination == nullptr || size == nullptr || block == nullptr)
        return kErrNullPointer;
    uint8_t header[kTintsetHeaderLength];
    int32_t status = Open(block, QLL_OPEN_READ);
    if (status != 0)
        return Prefixed(status);
    // The header is read here and not through ReadHeader, which would close the stream; the table
    // has to be read on from the position just after the header.
    status = block->read == nullptr ? kBadArgument : qlStreamReadExact(block, header, kTintsetHeaderLength);
    if (status == 0 && (status = qlDevCheckTintsetHeader(header)) == 0) {
        std::vector<uint8_t> table(kTintsetTableLength);
        status = qlStreamReadExact(block, table.data(), kTintsetTableLength);
        // The table is now in memory, so the block is closed before the possibly long work on the
        // picture starts.
        const int32_t closed = Close(block);
        status = status != 0 ? status : closed;
        if (status == 0)
            status = qlDevApplyTintsetTable(source, destination, size, table.data());
        return Prefixed(status);
    }
    // Reached when the header could not be read or was refused. The result of closing is dropped
    // in favour of that earlier error.
    Close(block);
    return Prefixed(status);
}

PANOQUILT_EXPORT int32_t QLDevelopSetTintsetDataProps(qllStream* block, const void* sourceColor,
                                                      const void* targetColor)
{
    if (block == nullptr)
        return kErrNullPointer;
    uint8_t header[kTintsetHeaderLength];
    // The whole header is fetched first, in an open and close of its own, so that fields not being
    // changed are later written back as they were.
    if (int32_t status = ReadHeader(block, header); status != 0)
        return status;
    // A null colour leaves that record as it is; with both null the same header is simply written
    // again.
    if (sourceColor != nullptr)
        std::memcpy(header + kTsSourceColor, sourceColor, kTintsetColorLength);
    if (targetColor != nullptr)
        std::memcpy(header + kTsTargetColor, targetColor, kTintsetColorLength);
    int32_t status = Open(block, QLL_OPEN_READ_WRITE);
    if (status != 0)
        return Prefixed(status);
    if (block->seek == nullptr) {
        status = kBadArgument;
    } else {
        qllStatus sought = 0;
        // Writing starts at offset 0 and covers the header length only, so the table behind it
        // stays in place.
        block->seek(block->context, QLL_SEEK_START, 0, &sought);
        status = sought != 0 ? sought : WriteAll(block, header, kTintsetHeaderLength);
    }
    const int32_t closed = Close(block);
    return Prefixed(status != 0 ? status : closed);
}

PANOQUILT_EXPORT int32_t QLDevelopGetTintsetDataProps(qllStream* block, void* sourceColor, void* targetColor,
                                                      uint32_t* uniqueId)
{
    if (block == nullptr)
        return kErrNullPointer;
    uint8_t header[kTintsetHeaderLength];
    if (int32_t status = ReadHeader(block, header); status != 0)
        return status;
    if (sourceColor != nullptr)
        std::memcpy(sourceColor, header + kTsSourceColor, kTintsetColorLength);
    if (targetColor != nullptr)
        std::memcpy(targetColor, header + kTsTargetColor, kTintsetColorLength);
    // Copies kTintsetIdLength bytes, so the room behind the pointer must be at least that large.
    if (uniqueId != nullptr)
        std::memcpy(uniqueId, header + kTsUniqueId, kTintsetIdLength);
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopGetTintsetInfo(qlDevRAWHandle object, qlDevT_TintsetInfo* info)
{
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (info == nullptr)
        return kErrNullPointer;
    // Clearing first makes valid equal 0 the answer for an object without a Tintset; that case
    // still returns 0, so callers must look at valid and not only at the status.
    std::memset(info, 0, sizeof *info);
    // The edit parameters hold an identifier, not the block itself, and 0 stands for none. The
    // registry turns it into a pointer, and the magic bytes are compared before any field of the
    // block is used.
    const auto id = static_cast<uint32_t>(Get32(RawOf(object)->edit, ps::kF0Tintset));
    const auto* block = id != 0 ? static_cast<const uint8_t*>(qlIdLookup(id)) : nullptr;
    if (block == nullptr || std::memcmp(block + kTsMagic, kTintsetMagic, sizeof kTintsetMagic) != 0)
        return 0;
    info->valid = 1;
    std::memcpy(info->sourceColor, block + kTsSourceColor, kTintsetColorLength);
    std::memcpy(info->targetColor, block + kTsTargetColor, kTintsetColorLength);
    // This is the registered block itself, not a copy, unlike the colours and the identifier
    // around it. It is of use only while that block exists.
    info->block = block;
    std::memcpy(info->uniqueId, block + kTsUniqueId, kTintsetIdLength);
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopExtractTintsetDataFromPrmStrm(qllStream* parameters, qllStream* output)
{
    if (parameters == nullptr || output == nullptr)
        return kErrNullPointer;
    // The parameters are copied to memory because the checks below jump to offsets and look at the
    // total length.
    qllStream* copy = qlCreateStepMemStream(kParamStreamCopySize, QLL_PROGRESS_NONE, nullptr, "Parameter Stream");
    if (copy == nullptr)
        return kPrefix | kNoMemory;
    int32_t status = qlCopyStream(copy, parameters, kParamStreamChunk);
    const auto* bytes = static_cast<const uint8_t*>(qlGetMemStreamBuffer(copy));
    const uint32_t length = qlGetMemStreamLength(copy);
    // Fields at the start of the parameter stream are big-endian, while the block's own header
    // size further down is read as little-endian. Bytes 01 20 give 288 here.
    const auto be16 = [bytes](uint32_t at) { return qlLoadBE16(bytes + at); };
    // The version and the block offset take two bytes each, so nothing shorter than 4 bytes can be
    // examined.
    if (status == 0 && length < 4)
        status = kErrNoTintset;
    if (status == 0 && be16(0) > kNewestParamStreamVersion)
        status = kPrefix | 6;
    // The offset is read only if the checks so far passed; otherwise a stream of 2 bytes, say,
    // would be read past its end.
    const uint32_t start = status == 0 ? be16(2) : 0;
    // The length test stands first so that the magic comparison runs only when a full header fits
    // behind the offset. The sum is formed in 64 bits and cannot wrap.
    if (status == 0 && (uint64_t(start) + kTintsetHeaderLength > length ||
                        std::memcmp(bytes + start + kTsMagic, kTintsetMagic, sizeof kTintsetMagic) != 0))
        status = kErrNoTintset;
    // The block is the stream's last header size + table bytes; its header size must be ours.
    const uint32_t blockLength = kTintsetHeaderLength + kTintsetTableLength;
    if (status == 0 && (qlLoadLE16(bytes + start + kTsHeaderSize) != kTintsetHeaderLength ||
                        length < uint64_t(start) + blockLength))
        status = kErrBadValue;
    if (status == 0) {
        // The check above ensured that length is at least blockLength, so the subtraction cannot
        // fall below zero.
        std::vector<uint8_t> block(bytes + length - blockLength, bytes + length);
        // The output is opened only after every check has passed, so a refused parameter stream
        // leaves it untouched.
        status = Open(output, QLL_OPEN_WRITE);
        if (status == 0) {
            status = WriteAll(output, block.data(), blockLength);
            const int32_t closed = Close(output);
            status = status != 0 ? status : closed;
        }
    }
    // Runs for success and failure alike, and must come after the last use of bytes, which points
    // into this stream's buffer.
    qlDisposeMemStream(copy, 1);
    return Prefixed(status);
}

// Blocks never carry a hardware address, so none is looked for.
PANOQUILT_EXPORT int32_t qlDevGetEthernetAddress(uint8_t* address)
{
    (void)address;
    // The address buffer is left unwritten, so a caller has only the code to go by.
    return 2;
}
