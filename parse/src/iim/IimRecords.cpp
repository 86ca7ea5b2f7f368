/*
 * Reads and rewrites IPTC-NAA IIM datasets inside an image, and packs them into or out of a small
 * container. The two image exports get the block's absolute position from qlLocateIimBlock, then
 * step through it with readDataset and nextAt until a header no longer fits or lacks the tag
 * marker. Outside the image a dataset travels as a qlIimRecord: record, dataset, four-byte length,
 * data. The two container exports work on that form alone. The exports open the streams, so the
 * helpers expect an open one, and closeBoth ends a call while keeping its first error.
 */
#include "iim/IimRecords.h"

#include <cstring>
#include <iterator>

#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "exif/ExifRequests.h"
#include "memory/qlHandleMemory.h"
#include "runtime/CameraModels.h"
#include "stream/ClientStream.h"
#include "stream/Status.h"
#include "tiff/TiffAccess.h"
#include "bytes/qlByteOrder.h"

using namespace qliim;

namespace {

constexpr uint16_t kIimTag = 33723;
constexpr uint16_t kFromStart = 1, kFromCurrent = 2;
constexpr uint32_t kBase = qlstatus::kExportBase;

// Datasets the copy hands out (record, dataset).
constexpr uint8_t kCopied[][2] = {{1, 30}, {1, 60}, {2, 5},   {2, 15},  {2, 20},  {2, 25},  {2, 40},
                                  {2, 55}, {2, 60}, {2, 65},  {2, 80},  {2, 85},  {2, 90},  {2, 103},
                                  {2, 105}, {2, 110}, {2, 115}, {2, 120}, {2, 122}};

bool isCopied(uint8_t record, uint8_t dataset)
{
    for (const auto& d : kCopied)
        if (d[0] == record && d[1] == dataset)
            return true;
    return false;
}

struct Block {
    uint8_t* data = nullptr;
    // An empty block still asks for one byte, so a null `data` means that the allocation failed
    // and never that the length was zero.
    explicit Block(uint32_t n) : data(static_cast<uint8_t*>(qlAllocBlock(n ? n : 1))) {}
    // The destructor frees `data`; a copy would free the same block a second time.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { qlFreeMem(data); }
};

bool hasReadHooks(const qllStream* s)
{
    return qlHasReadHooks(s);
}

// An output needs no seek or tell hook, because records are only ever appended to it in order.
bool hasWriteHooks(const qllStream* s)
{
    return s && s->open && s->write && s->close;
}

// The hook reports into a qllStatus, which is converted here to the unsigned error the other
// helpers use. The returned position means nothing when *err is set.
uint32_t tellOf(qllStream* s, uint32_t* err)
{
    qllStatus status = 0;
    const uint32_t at = s->tell(s->context, &status);
    *err = static_cast<uint32_t>(status);
    return at;
}

// Seeks to an absolute position that must lie inside the stream (its end included).
uint32_t seekTo(qllStream* s, uint64_t position, uint32_t length)
{
    if (position > length)
        return qlstatus::kExportBadDirectory;
    uint32_t err = 0;
    QllStream_Seek(s, kFromStart, static_cast<int32_t>(position), &err);
    return err;
}

// One dataset header at the stream's position, its data length and where its data starts.
struct Dataset {
    uint8_t record = 0;
    uint8_t number = 0;
    bool extended = false;
    uint64_t length = 0;
    uint64_t dataAt = 0;
};

// Reads the header at `at`; false when the block has ended there (too few bytes, no tag marker).
// A length that would pass the end of the stream is refused with *err.
bool readDataset(qllStream* s, uint64_t at, uint32_t streamLength, Dataset* d, uint32_t* err)
{
    *err = 0;
    // Fewer than five bytes left is the normal end of a block, so *err stays 0. Callers tell the
    // end from a failure by looking at *err after a false return. The sum is 64-bit and cannot
    // wrap.
    if (at + kHeaderSize > streamLength)
        return false;
    uint8_t h[kHeaderSize];
    if ((*err = seekTo(s, at, streamLength)) != 0)
        return false;
    QllStream_ReadFull(s, h, kHeaderSize, kBase, err);
    if (*err || h[0] != kTagMarker)
        return false;
    d->record = h[1];
    d->number = h[2];
    // The top bit of the length word chooses the form. 0x000A is a plain length of 10 data bytes;
    // 0x8004 says that the next 4 bytes hold the length instead.
    const uint16_t L = qlLoadBE16(h + 3);
    d->extended = (L & 0x8000) != 0;
    d->dataAt = at + kHeaderSize;
    if (!d->extended) {
        d->length = L;
    } else {
        // In the extended form these 15 bits count length bytes, not data bytes. They are checked
        // against the stream before the block is allocated and read.
        const uint32_t n = L & 0x7FFF;
        if (d->dataAt + n > streamLength) {
            *err = qlstatus::kExportBadDirectory;
            return false;
        }
        Block bytes(n);
        if (!bytes.data) {
            *err = qlstatus::kExportNoMemory;
            return false;
        }
        QllStream_ReadFull(s, bytes.data, n, kBase, err);
        if (*err)
            return false;
        uint32_t v = 0;
        // Folds the last four length bytes, or fewer if there are fewer, as a big-endian number:
        // 00 01 00 00 gives 65536. With n of 0 the loop does not run and the length is 0.
        for (uint32_t i = n > 4 ? n - 4 : 0; i < n; ++i)
            v = v << 8 | bytes.data[i];
        d->length = v;
        d->dataAt += n;
    }
    // Checked for both forms, so a caller that gets true may read or overwrite `length` bytes at
    // `dataAt` without leaving the stream. A dataset that ends exactly at the stream's end passes.
    if (d->dataAt + d->length > streamLength) {
        *err = qlstatus::kExportBadDirectory;
        return false;
    }
    return true;
}

uint64_t nextAt(const Dataset& d)
{
    return d.dataAt + d.length;
}

// Closes `a` before `b` and tries both even if the first close fails. A close error is reported
// only when `status` is still 0, so the failure that came first is the one returned. Either stream
// may be null.
int32_t closeBoth(qllStream* a, qllStream* b, int32_t status)
{
    uint32_t err = 0;
    if (a && a->close) {
        QllStream_Close(a, &err);
        if (status == 0)
            status = static_cast<int32_t>(err);
    }
    if (b && b->close) {
        QllStream_Close(b, &err);
        if (status == 0)
            status = static_cast<int32_t>(err);
    }
    return status;
}

// The length sits at byte 2 of the record, which is not aligned for a 32-bit load, hence the
// memcpy. It is taken in host order.
uint32_t recordLength(const qlIimRecord* r)
{
    uint32_t L;
    std::memcpy(&L, reinterpret_cast<const uint8_t*>(r) + 2, 4);
    return L;
}

}  // namespace

// Detection decides how the tag is looked up: an Exif JPEG through its kept Exif block, a TIFF
// straight from IFD0 in the stream. *offset and *kind stay 0 on failure and are set together at
// the end.
int32_t qlLocateIimBlock(qllStream* stream, uint32_t* offset, int16_t* kind)
{
    *offset = 0;
    *kind = 0;
    qlClientAdapter adapter;
    qlParserStreamOnClient(stream, &adapter);
    qlDetection d;
    const qlInternalStatus detected = d.run(&adapter.stream);
    uint8_t order = 0;
    uint32_t ifd0 = 0;
    if (detected != 0) {
        const int32_t failure = qlDetection::exported(adapter, detected);
        // Plain TIFFs of two older models carry their IIM block without an Exif IFD.
        char model[32] = {}, maker[32] = {};
        // The fallback applies only when detection recognised nothing, the maker matches and the
        // model is one of the older ones. Whatever fails on this path returns the original
        // detection failure, not its own.
        if (d.kind != qlkind::kNone ||
            qlReadTiffMakeModel(&adapter.stream, model, sizeof model, maker, sizeof maker) != 0 ||
            std::memcmp(maker, "Orvan", 6) != 0 || !qlmodels::isOlderTiffModel(model))
            return failure;
        qlBufReader reader;
        if (qlBufReaderOpen(&adapter.stream, 64, &reader) != 0)
            return failure;
        const qlInternalStatus header = qlReadTiffHeader(&reader, &order, &ifd0);
        qlBufReaderClose(&reader);
        if (header != 0)
            return failure;
        // The failed detection may have left a client status behind. The lookup below prefers that
        // status to its own, so a stale one would hide the real cause.
        adapter.clientStatus = 0;
    } else if (d.kind == qlkind::kExifTiff) {
        order = d.exif.byteOrder;
        ifd0 = d.exif.ifd0Offset;
    } else if (d.kind != qlkind::kExifJpeg) {
        return qlstatus::kExportBadDirectory;
    }
    // The locate request asks for the value's position instead of its bytes. The answer comes back
    // in the `data` pointer field, which is why it is cast to an integer and not dereferenced.
    qlExifPropRequest list[] = {qlExifPropRequest{QL_EXIF_LOCATE, kIimTag, qltiff::kLong, 0, nullptr, 0, 0},
                                qlExifKind(QL_EXIF_END)};
    const int32_t s = d.kind == qlkind::kExifJpeg ? qlParseExifProperty(&d.exif, list)
                                                  : qlReadIfdPropertiesFromStream(&adapter.stream, ifd0, order, list);
    if (s != 0)
        return adapter.clientStatus ? adapter.clientStatus : s;
    if (!list[0].found)
        return qlstatus::kExportNoShootingInfo;
    uint64_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list[0].data));
    // In a JPEG the offset counts from the TIFF header of the Exif APP1 the detection kept: past
    // its marker, its length field and its identifier.
    if (d.kind == qlkind::kExifJpeg)
        at += uint64_t(d.exif.markerPosition) + 2 + 2 + 6;
    // The sum is made in 64 bits so that an offset near the 32-bit limit is refused here instead
    // of wrapping. With the Exif marker at 2 and an offset of 256, the block is at 2 + 10 + 256 =
    // 268.
    if (at > 0xFFFFFFFF)
        return qlstatus::kExportBadDirectory;
    *offset = static_cast<uint32_t>(at);
    *kind = static_cast<int16_t>(d.kind);
    return 0;
}

int32_t qlFindIimDataset(uint8_t record, uint8_t dataset, qllStream* stream, uint32_t streamLength,
                         uint32_t blockOffset)
{
    // Linear search from the start of the block, so the first match wins when a dataset is
    // repeated. Each step moves forward by at least the five header bytes, so the loop ends.
    uint64_t at = blockOffset;
    for (;;) {
        Dataset d;
        uint32_t err = 0;
        if (!readDataset(stream, at, streamLength, &d, &err))
            return err ? static_cast<int32_t>(err) : qlstatus::kNotFound;
        if (d.record == record && d.number == dataset) {
            // readDataset has already consumed the header. Seeking back leaves the stream where
            // the caller can tell the position and read the header again.
            err = seekTo(stream, at, streamLength);
            return static_cast<int32_t>(err);
        }
        at = nextAt(d);
    }
}

// Overwrites values without moving anything: a dataset keeps its length, and one that the block
// lacks is skipped. `list` ends at a null pointer. An error stops the loop, but records written
// before it stay written. Because the search restarts at the block for each entry, two entries for
// the same dataset both land on its first occurrence.
int32_t qlReplaceIimDatasets(qllStream* stream, uint32_t streamLength, uint32_t blockOffset,
                             qlIimRecord* const* list)
{
    for (; *list; ++list) {
        const qlIimRecord* r = *list;
        const int32_t found = qlFindIimDataset(r->record, r->dataset, stream, streamLength, blockOffset);
        if (found == qlstatus::kNotFound)
            continue;
        if (found != 0)
            return found;
        uint32_t err = 0;
        // The search returns only a status; the match itself is handed over as the stream's
        // position.
        const uint64_t at = tellOf(stream, &err);
        if (err)
            return static_cast<int32_t>(err);
        Dataset d;
        if (!readDataset(stream, at, streamLength, &d, &err))
            return err ? static_cast<int32_t>(err) : qlstatus::kExportBadDirectory;
        // Datasets with an extended length are left as they are.
        if (d.extended)
            continue;
        const auto existing = static_cast<uint32_t>(d.length);
        Block value(existing);
        if (!value.data)
            return qlstatus::kExportNoMemory;
        const uint32_t given = recordLength(r);
        // The existing length is the limit: 14 given bytes over a 10-byte dataset write the first
        // 10 and drop the rest, so the next header is not overwritten.
        const uint32_t n = given < existing ? given : existing;
        if (n)
            std::memcpy(value.data, reinterpret_cast<const uint8_t*>(r) + kRecordHeader, n);
        // The data is addressed explicitly, since the write must start after the header that was
        // just read.
        if ((err = seekTo(stream, d.dataAt, streamLength)) != 0)
            return static_cast<int32_t>(err);
        QllStream_WriteFull(stream, value.data, existing, kBase, &err);
        if (err)
            return static_cast<int32_t>(err);
    }
    return 0;
}

// Appends the selected datasets to `out` as records with host-order lengths, in the order of the
// block and with repeats kept. A block without selected datasets still succeeds and leaves the
// output empty. An error in the middle leaves the records written so far.
PANOQUILT_EXPORT int32_t QLParseGetIIMInfo(qllStream* file, qllStream* out)
{
    if (!hasReadHooks(file) || !hasWriteHooks(out))
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Open(file, 1, &err);
    if (err)
        return static_cast<int32_t>(err);
    QllStream_Open(out, 3, &err);
    if (err)
        return closeBoth(file, nullptr, static_cast<int32_t>(err));
    int32_t status = 0;
    uint32_t block = 0;
    int16_t kind = 0;
    const uint32_t length = QllStream_Length(file, &err);
    if (err)
        status = static_cast<int32_t>(err);
    if (status == 0)
        status = qlLocateIimBlock(file, &block, &kind);
    // A block at the very end of the file is accepted and simply yields no records;
    // QLParseReplaceIIMInfo refuses the same position.
    if (status == 0 && block > length)
        status = qlstatus::kExportBadDirectory;
    for (uint64_t at = block; status == 0;) {
        Dataset d;
        if (!readDataset(file, at, length, &d, &err)) {
            // `err` is 0 when the block has merely ended, so this turns a normal end into success.
            status = static_cast<int32_t>(err);
            break;
        }
        // Advanced before the filter, so that a skipped dataset still moves the walk forward.
        at = nextAt(d);
        if (d.extended || !isCopied(d.record, d.number))
            continue;
        const auto L = static_cast<uint32_t>(d.length);
        Block record(L + kRecordHeader);
        if (!record.data) {
            status = qlstatus::kExportNoMemory;
            break;
        }
        record.data[0] = d.record;
        record.data[1] = d.number;
        std::memcpy(record.data + 2, &L, 4);
        // No seek is needed: for a plain length readDataset stops right at the data. Such a length
        // is at most 0x7FFF, so adding the record header cannot overflow.
        QllStream_ReadFull(file, record.data + kRecordHeader, L, kBase, &err);
        if (err == 0)
            QllStream_WriteFull(out, record.data, L + kRecordHeader, kBase, &err);
        status = static_cast<int32_t>(err);
    }
    return closeBoth(file, out, status);
}

namespace {

// The caller's records first pass four built-in ones: the envelope's versions and the
// application record's version, each a big-endian 16-bit value.
struct BuiltInRecord {
    uint8_t bytes[8];
};
// Each entry is six header bytes and a two-byte value. The length bytes 2, 0, 0, 0 read as 2 on a
// little-endian host, so {1, 20, ...} puts 00 03 over dataset 1:20.
constexpr BuiltInRecord kBuiltIn[] = {
    {{1, 0, 2, 0, 0, 0, 0x00, 0x02}},
    {{1, 20, 2, 0, 0, 0, 0x00, 0x03}},
    {{1, 22, 2, 0, 0, 0, 0x00, 0x02}},
    {{2, 0, 2, 0, 0, 0, 0x00, 0x01}},
};

}  // namespace

PANOQUILT_EXPORT int32_t QLParseReplaceIIMInfo(qllStream* file, qlIimRecord** list)
{
    if (!file || !list || !hasReadHooks(file) || !file->write)
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Open(file, 2, &err);
    if (err)
        return static_cast<int32_t>(err);
    int32_t status = 0;
    const uint32_t length = QllStream_Length(file, &err);
    if (err)
        status = static_cast<int32_t>(err);
    uint32_t block = 0;
    int16_t kind = 0;
    if (status == 0)
        status = qlLocateIimBlock(file, &block, &kind);
    if (status == 0 && block >= length)
        status = qlstatus::kExportBadDirectory;
    if (status == 0) {
        // Works on a local copy because the list type holds pointers to non-const records, while
        // the table is constant.
        BuiltInRecord builtIn[std::size(kBuiltIn)];
        std::memcpy(builtIn, kBuiltIn, sizeof builtIn);
        // One slot more than there are records; its null value ends the list.
        qlIimRecord* fixed[std::size(kBuiltIn) + 1] = {};
        for (size_t i = 0; i < std::size(kBuiltIn); ++i)
            fixed[i] = reinterpret_cast<qlIimRecord*>(builtIn[i].bytes);
        // A failure here does not keep the caller's values from being written.
        qlReplaceIimDatasets(file, length, block, fixed);
        status = qlReplaceIimDatasets(file, length, block, list);
    }
    return closeBoth(file, nullptr, status);
}

// Builds a container from a record stream (type 1) or from a null-terminated record list (type 2).
// The body is put together in memory before `out` is opened, so a source that cannot be read
// leaves the output unopened. A record stream is copied as it stands, without checking its
// records.
PANOQUILT_EXPORT int32_t QLParseMakePreserveIIMInfo(int32_t type, void* source, qllStream* out)
{
    constexpr uint32_t kMaxRecords = 100;
    if (!hasWriteHooks(out) || (type != 1 && type != 2) || !source)
        return qlstatus::kExportBadArgument;
    auto* stream = type == 1 ? static_cast<qllStream*>(source) : nullptr;
    auto* const* list = type == 2 ? static_cast<qlIimRecord* const*>(source) : nullptr;
    if (stream && !hasReadHooks(stream))
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    uint64_t bodyLength = 0;
    if (stream) {
        QllStream_Open(stream, 1, &err);
        if (err)
            return static_cast<int32_t>(err);
        bodyLength = QllStream_Length(stream, &err);
        if (err)
            return closeBoth(stream, nullptr, static_cast<int32_t>(err));
    } else {
        // Sizes the body from at most 100 records. If a 101st follows, the copying loop below
        // meets it and fails with kExportNotFound, so a longer list is refused and not cut short.
        for (uint32_t i = 0; i < kMaxRecords && list[i]; ++i)
            bodyLength += uint64_t(recordLength(list[i])) + kRecordHeader;
    }
    int32_t status = 0;
    if (bodyLength == 0)
        status = qlstatus::kExportBadDirectory;
    else if (bodyLength > 0x7FFFFFFF)
        status = qlstatus::kExportNoMemory;
    // After a failure the size may not fit 32 bits, so the length is replaced by 0 here.
    Block body(static_cast<uint32_t>(status == 0 ? bodyLength : 0));
    if (status == 0 && !body.data)
        status = qlstatus::kExportNoMemory;
    // Zero-filled, so byte 16, which the reader takes as the byte order of the record lengths,
    // stays 0.
    uint8_t header[kContainerHeader] = {};
    std::memcpy(header, "DIRAZUR_IZU", 11);
    header[15] = 1;  // version 1, big-endian; the records' lengths that follow are little-endian
    if (status == 0 && stream) {
        QllStream_Seek(stream, kFromStart, 0, &err);
        if (err == 0)
            QllStream_ReadFull(stream, body.data, static_cast<uint32_t>(bodyLength), kBase, &err);
        status = static_cast<int32_t>(err);
    } else if (status == 0) {
        uint64_t at = 0;
        for (uint32_t i = 0; list[i]; ++i) {
            const uint64_t n = uint64_t(recordLength(list[i])) + kRecordHeader;
            if (i >= kMaxRecords || at + n > bodyLength) {
                status = qlstatus::kExportNotFound;
                break;
            }
            std::memcpy(body.data + at, list[i], static_cast<size_t>(n));
            at += n;
        }
    }
    if (status == 0) {
        QllStream_Open(out, 3, &err);
        if (err == 0)
            QllStream_WriteFull(out, header, sizeof header, kBase, &err);
        if (err == 0)
            QllStream_WriteFull(out, body.data, static_cast<uint32_t>(bodyLength), kBase, &err);
        status = closeBoth(out, nullptr, static_cast<int32_t>(err));
    }
    return stream ? closeBoth(stream, nullptr, status) : status;
}

// Checks the 20-byte header, then copies record after record to `out`. Lengths are read in the
// order named by byte 16 and written in host order, so the output has the same form as that of
// QLParseGetIIMInfo.
PANOQUILT_EXPORT int32_t QLParseReadPreserveIIMInfo(qllStream* container, qllStream* out)
{
    if (!hasReadHooks(container) || !hasWriteHooks(out))
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Open(container, 1, &err);
    if (err)
        return static_cast<int32_t>(err);
    const uint32_t length = QllStream_Length(container, &err);
    if (err)
        return closeBoth(container, nullptr, static_cast<int32_t>(err));
    // A header with nothing behind it is refused, matching the writer, which makes no empty
    // container.
    if (length <= kContainerHeader)
        return closeBoth(container, nullptr, qlstatus::kExportBadDirectory);
    uint8_t header[kContainerHeader];
    QllStream_Seek(container, kFromStart, 0, &err);
    if (err == 0)
        QllStream_ReadFull(container, header, sizeof header, kBase, &err);
    if (err)
        return closeBoth(container, nullptr, static_cast<int32_t>(err));
    const uint8_t order = header[16];
    if (std::memcmp(header, "DIRAZUR_IZU\0\0\0\0\x01", 16) != 0 || order > 1)
        return closeBoth(container, nullptr, qlstatus::kExportBadDirectory);
    QllStream_Open(out, 3, &err);
    if (err)
        return closeBoth(container, nullptr, static_cast<int32_t>(err));
    int32_t status = 0;
    // `at` shadows the stream's position, since the reads run on without seeking. Records with 2
    // and 10 data bytes take it from 20 to 28 to 44. Only a record ending exactly at `length` ends
    // the loop well; one to five bytes left over are an error.
    for (uint64_t at = kContainerHeader; at < length && status == 0;) {
        uint8_t h[kRecordHeader];
        // Every length comes from the file: a record must fit in what remains of it.
        if (at + kRecordHeader > length) {
            status = qlstatus::kExportBadDirectory;
            break;
        }
        QllStream_ReadFull(container, h, kRecordHeader, kBase, &err);
        if (err) {
            status = static_cast<int32_t>(err);
            break;
        }
        const uint32_t L = qlLoad32(h + 2, order != 0);
        if (at + kRecordHeader + L > length) {
            status = qlstatus::kExportBadDirectory;
            break;
        }
        // The check above bounds L + 6 by the 32-bit file length, so this sum cannot wrap.
        Block record(L + kRecordHeader);
        if (!record.data) {
            status = qlstatus::kExportNoMemory;
            break;
        }
        record.data[0] = h[0];
        record.data[1] = h[1];
        std::memcpy(record.data + 2, &L, 4);
        QllStream_ReadFull(container, record.data + kRecordHeader, L, kBase, &err);
        if (err == 0)
            QllStream_WriteFull(out, record.data, L + kRecordHeader, kBase, &err);
        status = static_cast<int32_t>(err);
        at += kRecordHeader + uint64_t(L);
    }
    return closeBoth(out, container, status);
}
