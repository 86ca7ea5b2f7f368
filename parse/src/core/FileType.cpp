// The public kind of a camera file with its maker and model names.
#include <cstring>

#include "bundle/BundleExport.h"
#include "core/PropertyQueries.h"
#include "detect/Detection.h"
#include "exif/ExifRequests.h"
#include "heap/HeapContainer.h"
#include "qlParse.h"
#include "runtime/CameraModels.h"
#include "stream/ClientStream.h"
#include "stream/FileSession.h"
#include "stream/Status.h"
#include "tiff/TiffAccess.h"

namespace {

// Finds which kind of camera file an open stream holds and copies its maker and model into the
// caller's buffers. The exported call checks its arguments, opens a session, runs detection and
// hands the file to one of three readers: the heap, the Exif properties or the plain IFD0. The
// readers share one Names bundle and write straight into it, skipping null pointers. Name buffers
// must hold 32 bytes. Once the session is open, each path ends in session.close, which receives
// the status.
constexpr uint32_t kNameSize = 32;

struct Names {
    uint8_t* kind;
    char* model;
    char* maker;
};

// Clearing all 32 bytes and copying at most 31 keeps the result terminated. An available of 0
// gives an empty name without reading source.
void copyName(char* destination, const char* source, size_t available)
{
    if (!destination)
        return;
    std::memset(destination, 0, kNameSize);
    size_t n = 0;
    while (n < available && n < kNameSize - 1 && source[n])
        ++n;
    std::memcpy(destination, source, n);
}

// The kind a record mode gives an Exif file, or the base kind.
uint8_t kindOfRecordMode(int16_t mode, bool tiff)
{
    // The container matters for modes 5 and 7 and for the default. Mode 7 gives kVk2Raw in a TIFF
    // but kExifJpeg in a JPEG, while mode 6 gives kVk2Raw in both.
    switch (mode) {
    case 1:
        return qlimagekind::kExifJpeg;
    case 3:
        return qlimagekind::kMovie;
    case 4:
        return qlimagekind::kTiffRawMode;
    case 5:
        return tiff ? qlimagekind::kTiffRawMode : qlimagekind::kExifJpeg;
    case 6:
        return qlimagekind::kVk2Raw;
    case 7:
        return tiff ? qlimagekind::kVk2Raw : qlimagekind::kExifJpeg;
    case 9:
        return qlimagekind::kMovie9;
    default:
        return tiff ? qlimagekind::kExifTiff : qlimagekind::kExifJpeg;
    }
}

int32_t heapFileType(qllStream* file, const Names& out)
{
    qlPropHeapObject heap{};
    uint8_t heapKind = 0;
    if (const int32_t s = qlParseGetPropHeapObject(file, &heapKind, &heap, nullptr, nullptr, nullptr))
        return s;
    uint8_t format[8] = {}, info[28] = {}, makerModel[64] = {};
    // Results are read back by position, so the order is fixed. 0x080A is sought inside 0x2807,
    // and the two zero entries close that group and then the list.
    qlHeapRequest list[] = {{0x1803, 0, format, sizeof format}, {0x1810, 0, info, sizeof info},
                            {0x2807, 0, nullptr, 0},            {0x080A, 0, makerModel, sizeof makerModel},
                            {0, 0, nullptr, 0},                 {0, 0, nullptr, 0}};
    int32_t status = qlParseHeapObject(heap, list);
    // Freed before the status is tested, so a failed query releases the heap object too.
    qlParseFreeHeapObject(heap);
    if (status != 0)
        return status;
    if (out.model || out.maker) {
        if (!list[3].found)
            return qlstatus::kExportNoShootingInfo;
        makerModel[63] = 0;
        const auto* maker = reinterpret_cast<const char*>(makerModel);
        // The forced last zero keeps strlen inside the buffer. For a maker "ABC" the length is 3,
        // so the model starts at offset 4 with at most 59 bytes.
        const size_t makerLength = std::strlen(maker);
        if (makerLength >= 63)
            return qlstatus::kExportBadFormat;
        copyName(out.maker, maker, makerLength);
        copyName(out.model, maker + makerLength + 1, 63 - makerLength - 1);
    }
    if (out.kind) {
        // The high half of the first format word picks the kind: 0x00020001 gives 2, kVkfRaw.
        // Without that record the old-model test reads out.model, so the names must be copied
        // before this point.
        if (list[0].found) {
            uint32_t word = 0, depth = 0;
            std::memcpy(&word, format, 4);
            std::memcpy(&depth, info + 16, 4);
            switch (word >> 16) {
            case 1:
                *out.kind = qlimagekind::kHeapJpeg;
                break;
            case 2:
                *out.kind = qlimagekind::kVkfRaw;
                break;
            case 3:
                *out.kind = list[1].found && depth == 16 ? qlimagekind::kTiffRaw16 : qlimagekind::kTiffRaw;
                break;
            default:
                *out.kind = qlimagekind::kUnknown;
                break;
            }
        } else if (out.model && qlmodels::isOldModel(out.model)) {
            *out.kind = qlimagekind::kHeapJpeg;
        } else {
            return qlstatus::kExportNoShootingInfo;
        }
    }
    return 0;
}

int32_t exifFileType(qlDetection& d, qlParserStream* stream, const Names& out)
{
    const bool tiff = d.kind == qlkind::kExifTiff;
    uint8_t make[64] = {}, model[64] = {};
    // Make and model come from the first directory, so they stand before the step into the Exif
    // directory. Entry 3 asks only where the maker note lies.
    qlExifPropRequest list[] = {qlExifRead(271, qltiff::kAscii, sizeof make), qlExifRead(272, qltiff::kAscii, sizeof model),
                                qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                qlExifPropRequest{QL_EXIF_LOCATE, 37500, 0, 0, nullptr, 0, 0},
                                qlExifKind(QL_EXIF_END)};
    list[0].data = make;
    list[1].data = model;
    const int32_t s = tiff ? qlReadIfdPropertiesFromStream(stream, d.exif.ifd0Offset, d.exif.byteOrder, list)
                           : qlParseExifProperty(&d.exif, list);
    if (s != 0)
        return s;
    const uint32_t makeLength = list[0].found ? list[0].capacity : 0;
    copyName(out.maker, reinterpret_cast<const char*>(make), makeLength);
    copyName(out.model, reinterpret_cast<const char*>(model), list[1].found ? list[1].capacity : 0);
    uint8_t kind = tiff ? qlimagekind::kExifTiff : qlimagekind::kExifJpeg;
    if (qlIsMakerName(make, makeLength) && list[3].found) {
        int16_t tag1[46] = {};
        qlExifPropRequest note[] = {qlExifRead(1, qltiff::kShort, sizeof tag1), qlExifKind(QL_EXIF_END)};
        note[0].data = tag1;
        // A locate request returns an offset in its data field, not a pointer to memory.
        const auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list[3].data));
        int32_t r = 0;
        if (tiff) {
            r = qlReadExifPropertiesInStream(stream, offset, list[3].capacity, d.exif.byteOrder, note);
        } else {
            // The reader works from ifd0Offset, so it points at the maker note for this one read.
            // It is restored before the status is tested, so a failure leaves d.exif as it was.
            const uint32_t saved = d.exif.ifd0Offset;
            d.exif.ifd0Offset = offset;
            r = qlReadExifProperties(&d.exif, note, offset, list[3].capacity);
            d.exif.ifd0Offset = saved;
        }
        if (r != 0) {
            if (out.kind)
                *out.kind = 0;
            return r;
        }
        // Element 9 occupies bytes 18 and 19, hence the minimum of 20 bytes. When a test fails,
        // the base kind stands.
        if (note[0].found && tag1[0] > 19 && note[0].capacity >= 20)
            kind = kindOfRecordMode(tag1[9], tiff);
    }
    if (out.kind)
        *out.kind = kind;
    return 0;
}

// Plain TIFFs without an Exif IFD: Make and Model straight from IFD0.
int32_t olderTiffType(qlParserStream* stream, const Names& out)
{
    char model[kNameSize] = {}, maker[kNameSize] = {};
    if (qlReadTiffMakeModel(stream, model, kNameSize, maker, kNameSize) != 0) {
        if (out.kind)
            *out.kind = 0;
        copyName(out.maker, "", 0);
        copyName(out.model, "", 0);
        return qlstatus::kExportNoShootingInfo;
    }
    copyName(out.maker, maker, kNameSize);
    copyName(out.model, model, kNameSize);
    // Uses the local model, so the kind can be found even when the caller asked for no model name.
    if (out.kind)
        *out.kind = qlmodels::isOlderTiffModel(model) ? 12 : 0;
    return 0;
}

}  // namespace

PANOQUILT_EXPORT int32_t qlParseGetFileType(qllStream* file, uint8_t* kind, char* modelName, char* makerName)
{
    if (!file || (!kind && !modelName && !makerName) || !qlHasReadHooks(file))
        return qlstatus::kExportBadArgument;
    qlFileSession session(file);
    if (const int32_t s = session.open())
        return s;
    const Names out{kind, modelName, makerName};
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    int32_t status = 0;
    {
        qlDetection d;
        const qlInternalStatus detected = d.run(&adapter.stream);
        // Tested before the detection status, so a run that failed without finding a kind still
        // gets the plain TIFF attempt.
        if (d.kind == qlkind::kNone) {
            adapter.clientStatus = 0;
            status = olderTiffType(&adapter.stream, out);
        } else if (detected != 0) {
            status = qlDetection::exported(adapter, detected);
        } else if (d.kind == qlkind::kTiffRaw || d.kind == qlkind::kHeapJpeg || d.kind == qlkind::kHeapFile) {
            // heapFileType obtains its own heap object from the file, so the one detection holds
            // is released first.
            qlFreeDetection(&d.heap, nullptr, nullptr);
            status = heapFileType(file, out);
        } else if (d.kind == qlkind::kExifJpeg || d.kind == qlkind::kExifTiff) {
            status = exifFileType(d, &adapter.stream, out);
            // A client stream error replaces the parser's status, as it is the nearer cause of the
            // failure.
            if (status != 0 && adapter.clientStatus)
                status = adapter.clientStatus;
        } else {
            if (kind)
                *kind = 0;
            status = qlstatus::kExportNoShootingInfo;
        }
    }
    return session.close(status);
}
