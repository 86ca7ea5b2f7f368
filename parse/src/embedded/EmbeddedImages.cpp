/*
 * Copies parts of a client's file to another stream: JPEG records found through the VKF root,
 * image strips and maker notes found through Exif directories. The exports check their hooks, open
 * a session on the file, find the structure they need, copy, and hand their status to
 * session.close, which gives the final result. The strip and maker-note paths check offsets and
 * lengths from the file against the size of the file or Exif block, and load the whole range
 * before opening the destination. qlRewriteVkfImageProps goes the other way and overwrites the
 * heap record in place.
 */
#include "embedded/EmbeddedImages.h"

#include <cstring>

#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "exif/ExifRequests.h"
#include "heap/HeapHeader.h"
#include "memory/qlHandleMemory.h"
#include "stream/ClientStream.h"
#include "stream/FileSession.h"
#include "tiff/TiffAccess.h"

namespace {

// Seek and tell are not asked for, because the copies write the destination from front to back in
// one go.
bool canWrite(const qllStream* s)
{
    return s && s->open && s->write && s->close;
}

}  // namespace

// The range is read into memory in full before the destination is opened, so a bad range or a
// failed read leaves the destination untouched. The source position is put back at the end, on
// failure too, provided tell worked. A length of 0 is accepted and still opens and closes the
// destination.
int32_t qlCopyStreamRange(qllStream* source, uint32_t offset, uint32_t length, qllStream* destination)
{
    if (!qlHasReadHooks(source) || !canWrite(destination))
        return qlstatus::kExportBadArgument;
    qllStatus tellStatus = 0;
    const uint32_t saved = source->tell(source->context, &tellStatus);
    qlClientAdapter adapter;
    qlParserStreamOnClient(source, &adapter);
    uint16_t err = 0;
    const uint32_t total = qlParserStreamLength(&adapter.stream, &err);
    int32_t status = 0;
    if (err) {
        status = adapter.clientStatus ? adapter.clientStatus : qlMapStatus(err);
    } else if (total == 0) {
        status = qlstatus::kExportBadArgument;
    } else if (total < offset || total < length || uint64_t(offset) + length > total || offset > 0x7FFFFFFF) {
        // The sum is taken in 64 bits so that it cannot wrap: with 1000 bytes in the file, offset
        // 900 and length 200 give 1100 and are refused. Offsets above 0x7FFFFFFF are refused
        // because the seek takes a signed 32-bit value.
        status = qlstatus::kExportBadDirectory;
    } else {
        auto* block = static_cast<uint8_t*>(qlAllocMem(length ? length : 1));
        if (!block) {
            status = qlstatus::kExportNoMemory;
        } else {
            uint32_t e = 0;
            QllStream_Seek(source, 1, static_cast<int32_t>(offset), &e);
            if (e == 0)
                QllStream_ReadFull(source, block, length, 0x04000000, &e);
            if (e == 0)
                QllStream_Open(destination, 3, &e);
            if (e == 0) {
                QllStream_WriteFull(destination, block, length, 0x04000000, &e);
                // Once opened, the destination is closed even after a failed write; the write
                // error is the one reported, and a close error counts only when the write
                // succeeded.
                uint32_t closeErr = 0;
                QllStream_Close(destination, &closeErr);
                if (e == 0)
                    e = closeErr;
            }
            status = static_cast<int32_t>(e);
            qlFreeMem(block);
        }
    }
    if (tellStatus == 0) {
        qllStatus ignored = 0;
        source->seek(source->context, 1, static_cast<int32_t>(saved), &ignored);
    }
    return status;
}

// Loads the record through the root directory, then writes it to a newly created stream. A record
// that is listed but brings no data counts as not found.
qlInternalStatus qlCopyVkfRootRecord(qlParserStream* file, uint16_t type, qlParserStream* out)
{
    qlVkfRoot root;
    if (const qlInternalStatus s = qlOpenVkfRoot(file, "KMDR", &root)) {
        qlCloseVkfRoot(&root);
        return s;
    }
    qlVkfRootScope scope(root);
    qlVkfRootRequest requests[2] = {};
    requests[0].type = type;
    requests[0].wantData = 1;
    if (const qlInternalStatus s = qlReadVkfRootRecords(&root, requests))
        return s;
    if (!requests[0].found || !requests[0].data) {
        qlFreeMem(requests[0].data);
        return qlstatus::kNotFound;
    }
    qlInternalStatus s = qlParserStreamOpen(out, qlparser::kOpenCreate);
    if (s == 0) {
        uint16_t err = 0;
        // The count goes in as the size wanted and comes back as the size written; a short write
        // without an error becomes kNoRoom.
        uint32_t written = requests[0].size;
        out->write(out->context, requests[0].data, &written, &err);
        s = err ? err : written == requests[0].size ? 0 : qlstatus::kNoRoom;
        const qlInternalStatus closed = qlParserStreamClose(out);
        if (s == 0)
            s = closed;
    }
    qlFreeMem(requests[0].data);
    return s;
}

// The record's data is not requested, since only its place and size are needed. The size must
// equal the heap's exactly: the bytes are overwritten where they lie, so a longer heap would run
// into what follows and a shorter one would leave old bytes behind.
qlInternalStatus qlRewriteVkfImageProps(qlParserStream* file, const qlPropHeapObject* heap)
{
    qlVkfRoot root;
    if (const qlInternalStatus s = qlOpenVkfRoot(file, "KMDR", &root)) {
        qlCloseVkfRoot(&root);
        return s;
    }
    qlVkfRootScope scope(root);
    qlVkfRootRequest requests[2] = {};
    requests[0].type = 0x300A;
    if (const qlInternalStatus s = qlReadVkfRootRecords(&root, requests))
        return s;
    if (!requests[0].found)
        return qlstatus::kBadFormat;
    if (requests[0].size != heap->heapLength || !heap->heapData)
        return qlstatus::kNoRoom;
    uint16_t err = 0;
    qlParserStreamSeek(file, qlparser::kFromStart, static_cast<int32_t>(requests[0].offset), &err);
    if (err)
        return err;
    uint32_t written = heap->heapLength;
    file->write(file->context, heap->heapData, &written, &err);
    if (err)
        return err;
    return written == heap->heapLength ? 0 : qlstatus::kNoRoom;
}

// The value of which selects the record: 1 copies type 0x2007, 2 copies 0x2008, and other values
// are refused before the file is opened.
PANOQUILT_EXPORT int32_t qlParseGetJpegDataFromQlRAW(qllStream* file, uint8_t which, qllStream* out)
{
    if (!qlHasReadHooks(file) || !qlHasWriteHooks(out) || (which != 1 && which != 2))
        return qlstatus::kExportBadArgument;
    qlFileSession session(file);
    if (const int32_t s = session.open())
        return s;
    qlClientAdapter in, to;
    qlParserStreamOnClient(file, &in);
    qlParserStreamOnClient(out, &to);
    const qlInternalStatus s = qlCopyVkfRootRecord(&in.stream, which == 1 ? 0x2007 : 0x2008, &to.stream);
    return session.close(qlMapStatus(s));
}

namespace {

// The thumbnail (IFD1) or preview (IFD0) strip of a TIFF-based RAW file.
int32_t tiffRawImage(qllStream* file, int16_t* width, int16_t* height, qllStream* out, bool thumbnail)
{
    // Without an output stream the call still reports width and height. Only the write hook is
    // tested here; qlCopyStreamRange tests the others before it copies.
    if (!qlHasReadHooks(file) || (out && !out->write))
        return qlstatus::kExportBadArgument;
    qlFileSession session(file);
    if (const int32_t s = session.open())
        return s;
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    uint16_t err = 0;
    const uint32_t length = qlParserStreamLength(&adapter.stream, &err);
    if (err)
        return session.close(adapter.clientStatus ? adapter.clientStatus : qlMapStatus(err));
    if (length == 0)
        return session.close(qlstatus::kExportBadArgument);

    qlDetection detection;
    const qlInternalStatus detected = detection.run(&adapter.stream);
    const qlExifPropBuffer& exif = detection.exif;
    int32_t status = 0;
    if (detected != 0)
        status = qlDetection::exported(adapter, detected);
    else if (detection.kind != qlkind::kExifTiff)
        status = qlstatus::kExportBadArgument;
    else if (exif.ifd0Offset >= length)
        status = qlstatus::kExportBadDirectory;

    // With thumbnail set, row 0 steps on to the next directory and the four reads move to rows 1
    // to 4; otherwise they start at row 0 and apply to IFD0.
    qlExifPropRequest rows[7] = {};
    int first = 0;
    if (status == 0) {
        if (thumbnail)
            rows[first++] = qlExifKind(QL_EXIF_NEXT_IFD);
        // Width, height, strip offset and strip byte count, by their TIFF tag numbers. Offset and
        // count are read as one LONG each, so one strip is what gets copied.
        rows[first + 0] = qlExifRead(256, qltiff::kShort, 2);
        rows[first + 1] = qlExifRead(257, qltiff::kShort, 2);
        rows[first + 2] = qlExifRead(273, qltiff::kLong, 4);
        rows[first + 3] = qlExifRead(279, qltiff::kLong, 4);
        uint16_t w = 0, h = 0;
        uint32_t stripOffset = 0, stripLength = 0;
        rows[first + 0].data = &w;
        rows[first + 1].data = &h;
        rows[first + 2].data = &stripOffset;
        rows[first + 3].data = &stripLength;
        status = qlReadIfdPropertiesFromStream(&adapter.stream, exif.ifd0Offset, exif.byteOrder, rows);
        if (status == 0) {
            // A missing size tag leaves the caller's variable as it was, without an error.
            if (width && rows[first + 0].found)
                *width = static_cast<int16_t>(w);
            if (height && rows[first + 1].found)
                *height = static_cast<int16_t>(h);
            if (out) {
                if (rows[first + 2].found && rows[first + 3].found)
                    status = qlCopyStreamRange(file, stripOffset, stripLength, out);
                else
                    status = qlstatus::kExportBadDirectory;
            }
        } else if (adapter.clientStatus) {
            status = adapter.clientStatus;
        }
    }
    return session.close(status);
}

}  // namespace

PANOQUILT_EXPORT int32_t qlParseGetTWAINThumbnailDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height,
                                                                  qllStream* out)
{
    return tiffRawImage(file, width, height, out, true);
}

PANOQUILT_EXPORT int32_t qlParseGetLCDDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height,
                                                       qllStream* out)
{
    return tiffRawImage(file, width, height, out, false);
}

// The directory walk finds the maker name and the place of the note, info is filled, and only then
// is the note copied if out is given. A file from another maker still gets its info filled but
// returns kExportOtherMaker and copies nothing.
PANOQUILT_EXPORT int32_t qlParseGetDCFMakerNote(qllStream* file, qlMakerNoteInfo* info, qllStream* out)
{
    if (!qlHasReadHooks(file) || !info)
        return qlstatus::kExportBadArgument;
    qlFileSession session(file);
    if (const int32_t s = session.open())
        return s;
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    qlDetection detection;
    const qlInternalStatus detected = detection.run(&adapter.stream);
    const uint16_t kind = detection.kind;
    qlExifPropBuffer& exif = detection.exif;
    int32_t status = 0;
    if (detected != 0)
        status = qlDetection::exported(adapter, detected);
    else if (kind != qlkind::kExifJpeg && kind != qlkind::kExifTiff)
        status = qlstatus::kExportNoShootingInfo;

    // One byte more than is read, so the text stays terminated.
    char make[65] = {};
    qlExifPropRequest rows[5] = {};
    rows[0] = qlExifRead(271, qltiff::kAscii, 64);
    rows[0].data = make;
    rows[1] = qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665);
    // The locate row brings back a position instead of data: its offset arrives in the data
    // pointer and its length in capacity.
    rows[2] = qlExifKind(QL_EXIF_LOCATE, 0x927C);
    rows[3] = qlExifKind(QL_EXIF_LEAVE_SUB_IFD);
    if (status == 0) {
        status = kind == qlkind::kExifTiff
                     ? qlReadIfdPropertiesFromStream(&adapter.stream, exif.ifd0Offset, exif.byteOrder, rows)
                     : qlParseExifProperty(&exif, rows);
        if (status != 0 && adapter.clientStatus)
            status = adapter.clientStatus;
    }
    if (status == 0 && (!rows[0].found || !rows[2].found))
        status = qlstatus::kExportNoShootingInfo;
    const uint32_t noteOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rows[2].data));
    const uint32_t noteLength = rows[2].capacity;
    if (status == 0) {
        const uint32_t makeLength = rows[0].capacity < 64 ? rows[0].capacity : 64;
        const bool ours = qlIsMakerNameExactly(reinterpret_cast<const uint8_t*>(make), makeLength);
        if (!ours)
            status = qlstatus::kExportOtherMaker;
        info->length = noteLength;
        info->byteOrder = exif.byteOrder;
        // For an Exif TIFF the offset counts from the start of the file, for an Exif JPEG from the
        // start of the TIFF block in exif.tiff.
        info->offset = noteOffset;
    }
    if (out && status == 0 && kind == qlkind::kExifTiff) {
        // The note's place comes from the file: it has to lie inside it before anything is read.
        uint32_t e = 0;
        const uint32_t fileLength = QllStream_Length(file, &e);
        if (e != 0)
            status = static_cast<int32_t>(e);
        else if (uint64_t(noteOffset) + noteLength > fileLength || noteOffset > 0x7FFFFFFF)
            status = qlstatus::kExportOutsideBlock;
    }
    if (out && status == 0) {
        if (!canWrite(out)) {
            status = qlstatus::kExportBadArgument;
        } else if (kind == qlkind::kExifJpeg && uint64_t(noteOffset) + noteLength > exif.tiffLength) {
            status = qlstatus::kExportOutsideBlock;
        } else if (auto* note = static_cast<uint8_t*>(qlAllocMem(noteLength ? noteLength : 1))) {
            // A TIFF's note is read from the file itself, a JPEG's from the Exif block that
            // detection already holds in memory.
            if (kind == qlkind::kExifTiff) {
                uint32_t e = 0;
                QllStream_Seek(file, 1, static_cast<int32_t>(noteOffset), &e);
                if (e == 0)
                    QllStream_ReadFull(file, note, noteLength, 0x04000000, &e);
                status = static_cast<int32_t>(e);
            } else if (uint64_t(noteOffset) + noteLength <= exif.tiffLength) {
                std::memcpy(note, exif.tiff + noteOffset, noteLength);
            } else {
                status = qlstatus::kExportOutsideBlock;
            }
            if (status == 0) {
                uint32_t e = 0;
                QllStream_Open(out, 3, &e);
                if (e == 0) {
                    QllStream_WriteFull(out, note, noteLength, 0x04000000, &e);
                    uint32_t closeErr = 0;
                    QllStream_Close(out, &closeErr);
                    if (e == 0)
                        e = closeErr;
                }
                status = static_cast<int32_t>(e);
            }
            qlFreeMem(note);
        } else {
            status = qlstatus::kExportNoMemory;
        }
    }
    return session.close(status);
}
