// The detection walk and the extended walk. Segment lengths come from the file, so every payload
// is read only when the segment says it holds that many bytes, and a read that would pass the end
// of the stream means the file is not a JPEG of the expected kind.
#include "jpeg/JpegScanner.h"

#include <cstring>
#include <string_view>

#include "bytes/qlByteOrder.h"
#include "heap/HeapHeader.h"
#include "memory/qlHandleMemory.h"

using namespace qljpeg;

namespace {

// The length is given explicitly because the identifier includes its terminating zero: 28
// characters and the zero make 29.
const std::string_view kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr uint8_t kIimId[24] = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.',
                                '0', 0,   '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0};

// A walk ran off the end of the data: for a scanner that is a file of another kind.
qlInternalStatus pastEndIsBadFormat(qlInternalStatus s)
{
    return s == qlstatus::kReaderPastEnd ? qlstatus::kBadFormat : s;
}

bool isPropertyBlock(const uint8_t* data, uint32_t size)
{
    return size >= 5 && (std::memcmp(data, "Exif", 5) == 0 || std::memcmp(data, "LoLe", 5) == 0);
}

bool isDispatched(uint8_t m)
{
    return m == kApp0 || m == kApp1 || m == kApp2 || m == kApp13 || isFrameHeader(m);
}

// What a walk remembers. `copy` is an owned block holding the kept segment's payload, and
// `keptPosition` is the offset of its marker. Once `exifSeen` is set, no later segment replaces
// the copy.
struct WalkState {
    uint8_t* copy = nullptr;
    uint8_t keptMarker = 0;
    uint32_t keptPosition = 0;
    bool exifSeen = false;
};

qlInternalStatus seekTo(qlBufReader* r, uint64_t position)
{
    return qlBufReaderSeekTo(r, position) == 0 ? 0 : qlstatus::kBadFormat;
}

// Reads `length` bytes at `position` into a new block.
qlInternalStatus readBlock(qlBufReader* r, uint64_t position, uint32_t length, uint8_t** block)
{
    if (const qlInternalStatus s = seekTo(r, position))
        return s;
    *block = static_cast<uint8_t*>(qlAllocBlock(length));
    if (!*block)
        return qlstatus::kNoMemory;
    if (qlBufReaderRead(r, length, *block) != 0) {
        // The block is freed and cleared here, so that freeWalk does not free it again after the
        // failure.
        qlFreeMem(*block);
        *block = nullptr;
        return qlstatus::kBadFormat;
    }
    return 0;
}

// The APP0/APP1 candidate rule: the segment becomes the kept copy; an Exif block ends the hunt.
qlInternalStatus keepCandidate(qlBufReader* r, WalkState* st, uint8_t marker, uint32_t pos, uint16_t L)
{
    // The latest candidate replaces an earlier one. The pointer is cleared before the read, so a
    // failed seek cannot leave it pointing at freed memory.
    qlFreeMem(st->copy);
    st->copy = nullptr;
    if (const qlInternalStatus s = readBlock(r, pos + 2, L - 2u, &st->copy))
        return s;
    st->keptMarker = marker;
    // `pos` is the length field; the marker starts two bytes earlier.
    st->keptPosition = pos - 2;
    if (isPropertyBlock(st->copy, L - 2u))
        st->exifSeen = true;
    return 0;
}

// First 29 data bytes of an APP1 against the XMP namespace identifier, from the kept copy when
// it holds them, else from the stream (the reader is left after them).
qlInternalStatus isXmp(qlBufReader* r, const WalkState& st, bool copyIsThisSegment, uint32_t pos, uint16_t L,
                       bool* match)
{
    *match = false;
    if (L < 2u + kXmpId.size())
        return 0;
    // The copy starts at the payload, just like the identifier, so no second read is needed.
    if (copyIsThisSegment && st.copy) {
        *match = std::memcmp(st.copy, kXmpId.data(), kXmpId.size()) == 0;
        return 0;
    }
    uint8_t id[29];
    if (seekTo(r, pos + 2) != 0 || qlBufReaderRead(r, sizeof id, id) != 0)
        return qlstatus::kBadFormat;
    *match = std::memcmp(id, kXmpId.data(), kXmpId.size()) == 0;
    return 0;
}

qlInternalStatus takeXmp(qlBufReader* r, const WalkState& st, bool copyIsThisSegment, uint32_t pos, uint16_t L,
                         qlOutputInfo* payloads)
{
    bool match = false;
    if (const qlInternalStatus s = isXmp(r, st, copyIsThisSegment, pos, L, &match))
        return s;
    // 31 is the length field plus the 29-byte identifier: a segment of length 131 carries a packet
    // of 100 bytes.
    const uint32_t length = L > 31 ? L - 31u : 0;
    if (!match || length == 0)
        return 0;
    if (copyIsThisSegment && st.copy) {
        payloads->xmpPacket = static_cast<uint8_t*>(qlAllocBlock(length));
        if (!payloads->xmpPacket)
            return qlstatus::kNoMemory;
        std::memcpy(payloads->xmpPacket, st.copy + kXmpId.size(), length);
    } else if (const qlInternalStatus s = readBlock(r, pos + 2 + kXmpId.size(), length, &payloads->xmpPacket)) {
        return s;
    }
    payloads->xmpLength = length;
    return 0;
}

// The identifier at the start of a segment's payload; *held is false for a segment too short
// to hold it.
qlInternalStatus readIdentifier(qlBufReader* r, uint32_t pos, uint16_t L, uint8_t* id, uint32_t size, bool* held)
{
    *held = L >= 2u + size;
    if (*held && (seekTo(r, pos + 2) != 0 || qlBufReaderRead(r, size, id) != 0))
        return qlstatus::kBadFormat;
    return 0;
}

qlInternalStatus takeIcc(qlBufReader* r, uint32_t pos, uint16_t L, qlOutputInfo* payloads)
{
    // Twelve bytes of identifier with its zero, then the chunk's number and the chunk count, which
    // are read but not examined. The profile data therefore starts at pos + 16, and a length of 16
    // means an empty chunk. The walk calls this only until a profile is held, so just one chunk is
    // kept.
    uint8_t id[14];
    bool held = false;
    if (const qlInternalStatus s = readIdentifier(r, pos, L, id, sizeof id, &held))
        return s;
    if (!held || std::memcmp(id, "ICC_PROFILE", 12) != 0 || L == 16)
        return 0;
    if (const qlInternalStatus s = readBlock(r, pos + 16, L - 16u, &payloads->iccProfile))
        return s;
    payloads->iccLength = L - 16u;
    return 0;
}

qlInternalStatus takeIim(qlBufReader* r, uint32_t pos, uint16_t L, qlOutputInfo* payloads)
{
    // The 24 compared bytes and the 16-bit resource length behind them. As the comparison starts
    // at the payload, the resource is found only when it comes first in the segment.
    uint8_t id[26];
    bool held = false;
    if (const qlInternalStatus s = readIdentifier(r, pos, L, id, sizeof id, &held))
        return s;
    if (!held || std::memcmp(id, kIimId, sizeof kIimId) != 0)
        return 0;
    const uint16_t n = qlLoadBE16(id + 24);
    // The resource must lie inside its segment.
    if (n == 0 || 2u + 26u + n > L)
        return 0;
    if (const qlInternalStatus s = readBlock(r, pos + 28, n, &payloads->iimBlock))
        return s;
    payloads->iimLength = n;
    return 0;
}

// Clearing the structure after freeing keeps the caller from seeing dangling pointers. The
// extended walk passes null, as it fills no payloads.
void freeWalk(WalkState* st, qlOutputInfo* payloads)
{
    qlFreeMem(st->copy);
    st->copy = nullptr;
    if (payloads) {
        qlFreeMem(payloads->iccProfile);
        qlFreeMem(payloads->iimBlock);
        qlFreeMem(payloads->xmpPacket);
        std::memset(payloads, 0, sizeof *payloads);
    }
}

// The decision at the end of a walk: a kept APP0 is a heap, a kept APP1 an Exif block.
qlInternalStatus decide(WalkState* st, const qlSofInfo* sof, qlPropHeapObject* heap, qlExifPropBuffer* exif,
                        int16_t* kind, qlJfifInfo* heapSegment = nullptr)
{
    // A picture needs both a frame header and a kept segment; either one alone is refused.
    if (!sof->found || !st->copy)
        return qlstatus::kBadFormat;
    if (st->keptMarker == kApp0) {
        heap->image = st->copy;
        if (const qlInternalStatus s = qlCheckHeapHeader(heap, "JPGM")) {
            // On failure only the borrowed pointer is wiped. The block still belongs to `st`, and
            // the caller's freeWalk releases it.
            std::memset(heap, 0, sizeof *heap);
            return s;
        }
        if (heapSegment) {
            heapSegment->found = 1;
            // Back to the offset of the length field, the form that qlWriteHeapApp0Segment
            // expects. The copy lacks the two length bytes, so adding 2 to its size gives the
            // segment length again.
            heapSegment->position = st->keptPosition + 2;
            heapSegment->length = static_cast<uint16_t>(qlMemSize(st->copy) + 2);
        }
        // Ownership passes to the heap object; clearing the pointer keeps a later cleanup from
        // freeing the block.
        st->copy = nullptr;
        *kind = static_cast<int16_t>(qlkind::kHeapJpeg);
        return 0;
    }
    if (st->keptMarker == kApp1) {
        exif->data = st->copy;
        exif->markerPosition = st->keptPosition;
        if (const qlInternalStatus s = qlCheckExifApp1(exif)) {
            std::memset(exif, 0, sizeof *exif);
            return s;
        }
        st->copy = nullptr;
        *kind = static_cast<int16_t>(qlkind::kExifJpeg);
        return 0;
    }
    return qlstatus::kInconsistent;
}

// Both walks start here: a TIFF file's byte-order mark is no JPEG, and the walk reads from 0.
qlInternalStatus startWalk(qlBufReader* r)
{
    uint8_t two[2];
    if (qlBufReaderRead(r, 2, two) != 0)
        return qlstatus::kBadFormat;
    if (two[0] == two[1] && (two[0] == 'I' || two[0] == 'M'))
        return qlstatus::kBadFormat;
    return seekTo(r, 0);
}

// Collects what precedes the first frame header and stops there, so segments behind it are not
// seen. Reaching EOI also returns 0; decide then refuses the file because no frame header was
// found.
qlInternalStatus detectionWalk(qlBufReader* r, WalkState* st, qlSofInfo* sof, qlJfifInfo* jfif,
                               qlOutputInfo* payloads)
{
    if (const qlInternalStatus s = startWalk(r))
        return s;
    for (;;) {
        uint8_t marker = 0;
        uint32_t pos = 0;
        uint16_t L = 0;
        if (const qlInternalStatus s = qlNextJpegSegment(r, &marker, &pos, &L))
            return pastEndIsBadFormat(s);
        if (marker == kEoi)
            return 0;
        if (!isDispatched(marker)) {
            if (const qlInternalStatus s = seekTo(r, uint64_t(pos) + L))
                return s;
            continue;
        }
        // There is no payload to look at, and L - 2 below would be zero or wrap. The marker search
        // goes on right behind the length field.
        if (L < 3)
            continue;
        if (isFrameHeader(marker)) {
            if (const qlInternalStatus s = qlReadSofSegment(r, L - 2u, sof))
                return pastEndIsBadFormat(s);
            sof->position = pos;
            sof->length = L;
            return 0;
        }
        qlInternalStatus s = 0;
        // The order of these branches is the rule. Until a JFIF segment is found, an APP0 is only
        // tried as one; a later APP0, or an APP1, becomes the candidate. Once an Exif block is
        // kept, an APP1 is examined for XMP alone.
        if (marker == kApp0 && !jfif->found && !st->exifSeen) {
            if (qlReadJfifSegment(r, L - 2u, jfif) == 0) {
                jfif->position = pos;
                jfif->length = L;
            }
        } else if ((marker == kApp0 || marker == kApp1) && !st->exifSeen) {
            s = keepCandidate(r, st, marker, pos, L);
            // An APP1 that is not Exif may be XMP. Its payload was just copied, so the comparison
            // uses the copy.
            if (s == 0 && !st->exifSeen && marker == kApp1 && !payloads->xmpPacket)
                s = takeXmp(r, *st, true, pos, L, payloads);
        } else if (marker == kApp1 && !payloads->xmpPacket) {
            s = takeXmp(r, *st, false, pos, L, payloads);
        } else if (marker == kApp2 && !payloads->iccProfile) {
            s = takeIcc(r, pos, L, payloads);
        } else if (marker == kApp13 && !payloads->iimBlock) {
            s = takeIim(r, pos, L, payloads);
        }
        if (s != 0)
            return s;
        // The handlers leave the reader in different places, so the next segment is always
        // addressed from `pos`.
        if (const qlInternalStatus seek = seekTo(r, uint64_t(pos) + L))
            return seek;
    }
}

}  // namespace

// Expects a block that starts with the six identifier bytes, followed by the TIFF header. Two
// bytes of that header are needed to tell the byte order, hence the minimum of 8.
qlInternalStatus qlCheckExifApp1(qlExifPropBuffer* exif)
{
    const uint32_t size = qlMemSize(exif->data);
    if (!exif->data || size < 8 || !isPropertyBlock(exif->data, size))
        return qlstatus::kBadFormat;
    if (exif->data[6] == 'M' && exif->data[7] == 'M')
        exif->byteOrder = 1;
    else if (exif->data[6] == 'I' && exif->data[7] == 'I')
        exif->byteOrder = 0;
    else
        return qlstatus::kBadFormat;
    // Points into the block and is no allocation of its own; it is valid only as long as `data`
    // is.
    exif->tiff = exif->data + 6;
    exif->tiffLength = size - 6;
    exif->ifd0Offset = 0;
    return 0;
}

// On success the caller owns the heap or Exif block and the payload blocks that were found. On a
// failed walk or decision they are freed and `payloads` is zeroed. `kind` is written only on
// success.
qlInternalStatus qlScanJpegSegments(qlParserStream* stream, qlPropHeapObject* heap, qlExifPropBuffer* exif,
                                    qlSofInfo* sof, qlJfifInfo* jfif, qlOutputInfo* payloads, int16_t* kind,
                                    qlJfifInfo* heapSegment)
{
    std::memset(heap, 0, sizeof *heap);
    std::memset(exif, 0, sizeof *exif);
    std::memset(payloads, 0, sizeof *payloads);
    sof->found = 0;
    jfif->found = 0;
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return s;
    WalkState st;
    qlInternalStatus s;
    {
        qlBufReaderScope scope(reader);
        s = detectionWalk(&reader, &st, sof, jfif, payloads);
    }
    if (s == 0)
        s = decide(&st, sof, heap, exif, kind, heapSegment);
    if (s != 0)
        freeWalk(&st, payloads);
    return s;
}

// --- extended walk ------------------------------------------------------------------------

namespace {

// `total` is counted by the first pass and sizes the buffer; `length` is how much of it the second
// pass has filled.
struct Extensions {
    uint32_t total = 0;
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
};

// Whether the segment belongs to the gathered extension segments (XMP, ICC and other APP2
// except the multi-picture one, IIM); the reader is left anywhere.
qlInternalStatus isExtension(qlBufReader* r, uint8_t marker, uint32_t pos, uint16_t L, bool* gathered)
{
    *gathered = false;
    if (marker == kApp13) {
        *gathered = true;
        return 0;
    }
    if (marker == kApp1) {
        if (L < 2u + kXmpId.size())
            return 0;
        uint8_t id[29];
        if (seekTo(r, pos + 2) != 0 || qlBufReaderRead(r, sizeof id, id) != 0)
            return qlstatus::kBadFormat;
        *gathered = std::memcmp(id, kXmpId.data(), kXmpId.size()) == 0;
        return 0;
    }
    if (marker == kApp2) {
        if (L < 2u + 4u)
            return 0;
        uint8_t id[4];
        if (seekTo(r, pos + 2) != 0 || qlBufReaderRead(r, sizeof id, id) != 0)
            return qlstatus::kBadFormat;
        *gathered = std::memcmp(id, "MPF", 4) != 0;
    }
    return 0;
}

// Counts a segment on the first pass and copies it on the second. Marker and length field are
// kept, so a segment with length 100 takes 102 bytes from pos - 2 and the result can be walked as
// segments again.
qlInternalStatus gather(qlBufReader* r, uint32_t pos, uint16_t L, Extensions* ext, bool copying)
{
    const uint32_t whole = L + 2u;
    if (!copying) {
        if (uint64_t(ext->total) + whole > 0xFFFFFFFFull)
            return qlstatus::kBadFormat;
        ext->total += whole;
        return 0;
    }
    // The buffer was sized by the first pass. A segment that would exceed it is left out instead
    // of being written past the end.
    if (uint64_t(ext->length) + whole > ext->total)
        return 0;
    if (seekTo(r, pos - 2) != 0 || qlBufReaderRead(r, whole, ext->buffer + ext->length) != 0)
        return qlstatus::kBadFormat;
    ext->length += whole;
    return 0;
}

// Runs to EOI instead of stopping at the frame header, so extension segments behind it are
// gathered too. With `copying` false it fills `sof`, `jfif` and the candidate and adds up sizes;
// with `copying` true it only copies.
qlInternalStatus extendedWalk(qlBufReader* r, WalkState* st, qlSofInfo* sof, qlJfifInfo* jfif, Extensions* ext,
                              bool copying)
{
    if (const qlInternalStatus s = startWalk(r))
        return s;
    for (;;) {
        uint8_t marker = 0;
        uint32_t pos = 0;
        uint16_t L = 0;
        // The first pass takes a file whose last length is cut off as it stands.
        if (const qlInternalStatus s = qlNextJpegSegment(r, &marker, &pos, &L))
            return copying || marker == 0 ? pastEndIsBadFormat(s) : 0;
        if (marker == kEoi)
            return 0;
        if (L < 3)
            continue;
        if (!isDispatched(marker)) {
            if (const qlInternalStatus s = seekTo(r, uint64_t(pos) + L))
                return s;
            continue;
        }
        if (isFrameHeader(marker)) {
            // Only the first frame header is recorded; later ones are stepped over, so they cannot
            // replace its dimensions.
            if (!sof->found && !copying) {
                if (const qlInternalStatus s = qlReadSofSegment(r, L - 2u, sof))
                    return pastEndIsBadFormat(s);
                sof->position = pos;
                sof->length = L;
                continue;
            }
            if (const qlInternalStatus s = seekTo(r, uint64_t(pos) + L))
                return s;
            continue;
        }
        if (!copying) {
            if (marker == kApp0 && !jfif->found && !st->exifSeen) {
                if (qlReadJfifSegment(r, L - 2u, jfif) == 0) {
                    jfif->position = pos;
                    jfif->length = L;
                }
            } else if ((marker == kApp0 || marker == kApp1) && !st->exifSeen) {
                if (const qlInternalStatus s = keepCandidate(r, st, marker, pos, L))
                    return s;
            }
        }
        bool gathered = false;
        if (const qlInternalStatus s = isExtension(r, marker, pos, L, &gathered))
            return s;
        if (gathered)
            if (const qlInternalStatus s = gather(r, pos, L, ext, copying))
                return s;
        if (const qlInternalStatus s = seekTo(r, uint64_t(pos) + L))
            return s;
    }
}

}  // namespace

// Walks the stream twice when extensions are wanted and present: once to learn their total size,
// once to copy them into a single block. A null `extensions` skips the second walk, though the
// first still counts.
qlInternalStatus qlScanJpegSegmentsEx(qlParserStream* stream, int16_t* kind, qlExifPropBuffer* exif,
                                      qlExtensionInfo* extensions, qlPropHeapObject* heap, qlSofInfo* sof,
                                      qlJfifInfo* jfif)
{
    std::memset(heap, 0, sizeof *heap);
    std::memset(exif, 0, sizeof *exif);
    if (extensions)
        std::memset(extensions, 0, sizeof *extensions);
    sof->found = 0;
    jfif->found = 0;
    WalkState st;
    Extensions ext;
    qlInternalStatus s;
    {
        qlBufReader reader;
        if ((s = qlBufReaderOpen(stream, 1024, &reader)) != 0)
            return s;
        qlBufReaderScope scope(reader);
        s = extendedWalk(&reader, &st, sof, jfif, &ext, false);
    }
    if (s == 0 && ext.total != 0 && extensions) {
        ext.buffer = static_cast<uint8_t*>(qlAllocBlock(ext.total));
        if (!ext.buffer) {
            s = qlstatus::kNoMemory;
        } else {
            qlBufReader reader;
            if ((s = qlBufReaderOpen(stream, 1024, &reader)) == 0) {
                qlBufReaderScope scope(reader);
                // The copying pass keeps no candidate, so this state stays empty and needs no
                // cleanup. The candidate from the first pass remains in `st` for the decision.
                WalkState unused;
                s = extendedWalk(&reader, &unused, sof, jfif, &ext, true);
            }
        }
    }
    if (s == 0)
        s = decide(&st, sof, heap, exif, kind);
    // The buffer is freed here as well, because `extensions` does not own it until everything has
    // succeeded.
    if (s != 0) {
        freeWalk(&st, nullptr);
        qlFreeMem(ext.buffer);
        return s;
    }
    if (extensions && ext.buffer) {
        extensions->data = ext.buffer;
        // The filled length is reported and not the allocated total, as the second pass may have
        // left a segment out.
        extensions->length = ext.length;
    }
    return 0;
}
