/*
 * Answers lists of Exif and TIFF tag requests, either from a TIFF block in memory or through a
 * stream. The public readers and locators reduce to three helpers, which choose a space that reads
 * or one that locates, give it a byte order and pass it to the request walker with the list. A
 * maker-note footer, when it applies, must be settled before that walk, because it replaces the
 * byte order and the offset shift the walk uses. The remaining functions build requests, recognise
 * the maker name and free records, leaving them zeroed.
 */
#include "exif/ExifRequests.h"

#include <cctype>
#include <cstring>

#include "bundle/BundleExport.h"
#include "exif/ExifSpaces.h"
#include "memory/qlHandleMemory.h"
#include "stream/BufReader.h"
#include "tiff/TiffAccess.h"

qlExifPropRequest qlExifRead(uint16_t tag, uint16_t type, uint32_t capacity)
{
    // Zeroing first means every field not set here, in any kind of request, starts as zero or
    // null.
    qlExifPropRequest r{};
    r.kind = QL_EXIF_READ;
    r.tag = tag;
    r.type = type;
    r.capacity = capacity;
    return r;
}

qlExifPropRequest qlExifKind(uint16_t kind, uint16_t tag)
{
    qlExifPropRequest r{};
    r.kind = kind;
    r.tag = tag;
    return r;
}

namespace {

// The memory forms: footer rule, IFD0 (or the IFD the caller put into the offset cache), walk.
int32_t walkBuffer(qlExifPropBuffer* buffer, qlExifPropRequest* list, uint32_t makerNoteOffset,
                   uint32_t makerNoteLength, bool locating)
{
    // A missing argument returns its code directly; later failures go through qlMapStatus.
    if (!buffer || !list)
        return qlstatus::kExportBadArgument;
    uint16_t count = 0;
    const uint8_t* entries = qlExifIfd0(buffer, &count);
    if (!entries)
        return qlMapStatus(qlstatus::kBadFormat);
    // Both spaces are built over the same block and the flag picks one, so reading and locating
    // share the footer rule and the walk below.
    qlMemoryReadSpace reader(buffer->tiff, buffer->tiffLength);
    qlMemoryLocateSpace locator(buffer->tiff, buffer->tiffLength);
    qlExifSpace& space = locating ? static_cast<qlExifSpace&>(locator) : reader;
    space.order = buffer->byteOrder;
    // Zero for either value means that no maker note is being walked, and the footer check is
    // skipped.
    if (makerNoteOffset && makerNoteLength) {
        qlMakerNoteFooter footer;
        // Unlike the stream forms, a failed footer check here ends the call.
        if (const qlInternalStatus s = qlCheckMakerNoteFooter(space, makerNoteOffset, makerNoteLength, &footer))
            return qlMapStatus(s);
        if (footer.applies) {
            // The new order is stored in the caller's buffer too, so it stays in force after this
            // call. IFD0 is then looked up again under that order.
            buffer->byteOrder = footer.order;
            space.order = footer.order;
            space.shift = footer.shift;
            entries = qlExifIfd0(buffer, &count);
            if (!entries)
                return qlMapStatus(qlstatus::kBadFormat);
        }
    }
    qlIfdView ifd;
    // The caller named this directory, so its absence is reported as bad format and not as a
    // property that was not found.
    if (const qlInternalStatus s = space.openIfd(buffer->ifd0Offset, &ifd))
        return qlMapStatus(s == qlstatus::kNotFound ? qlstatus::kBadFormat : s);
    return qlMapStatus(qlWalkExifRequestsFrom(space, ifd, list));
}

// The shared stream form. The space has base 0, so ifdPosition counts from the start of the
// stream, and the 1024-byte reader lives only for this call.
int32_t walkStream(qlParserStream* stream, uint32_t ifdPosition, uint32_t makerNoteLength, uint8_t byteOrder,
                   qlExifPropRequest* list)
{
    if (!stream || !list)
        return qlstatus::kExportBadArgument;
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return qlMapStatus(s);
    // Declared only after a successful open, so the scope never covers a reader that failed to
    // open.
    qlBufReaderScope scope(reader);
    qlStreamReadSpace space(&reader, 0);
    space.order = byteOrder;
    if (ifdPosition && makerNoteLength) {
        // A footer that cannot be read or checked leaves the note read as stored.
        qlMakerNoteFooter footer;
        if (qlCheckMakerNoteFooter(space, ifdPosition, makerNoteLength, &footer) == 0 && footer.applies) {
            space.order = footer.order;
            space.shift = footer.shift;
        }
    }
    const qlInternalStatus s = qlWalkExifRequests(space, ifdPosition, list);
    return qlMapStatus(s == qlstatus::kNotFound ? qlstatus::kBadFormat : s);
}

}  // namespace

int32_t qlReadExifProperties(qlExifPropBuffer* buffer, qlExifPropRequest* list, uint32_t makerNoteOffset,
                             uint32_t makerNoteLength)
{
    return walkBuffer(buffer, list, makerNoteOffset, makerNoteLength, false);
}

PANOQUILT_EXPORT int32_t qlParseExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list)
{
    return qlReadExifProperties(buffer, list, 0, 0);
}

int32_t qlReadExifPropertiesInStream(qlParserStream* stream, uint32_t ifdPosition, uint32_t makerNoteLength,
                                     uint8_t byteOrder, qlExifPropRequest* list)
{
    return walkStream(stream, ifdPosition, makerNoteLength, byteOrder, list);
}

int32_t qlReadIfdPropertiesFromStream(qlParserStream* stream, uint32_t ifdPosition, uint8_t byteOrder,
                                      qlExifPropRequest* list)
{
    return walkStream(stream, ifdPosition, 0, byteOrder, list);
}

int32_t qlLocateExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list)
{
    return walkBuffer(buffer, list, 0, 0, true);
}

int32_t qlLocateExifProperties(qlExifPropBuffer* buffer, qlExifPropRequest* list, uint32_t makerNoteOffset,
                               uint32_t makerNoteLength)
{
    return walkBuffer(buffer, list, makerNoteOffset, makerNoteLength, true);
}

// Works on the caller's open reader, with the TIFF position as base, so ifdOffset is relative to
// the TIFF header and not to the stream.
static int32_t locateInStream(qlExifStreamContext* context, qlExifPropRequest* list, uint32_t makerNoteLength)
{
    if (!context || !context->reader || !list)
        return qlstatus::kExportBadArgument;
    qlStreamLocateSpace space(context->reader, context->tiffPosition);
    space.order = context->byteOrder;
    if (makerNoteLength && context->ifdOffset) {
        qlMakerNoteFooter footer;
        // As in walkStream, a footer that fails its check is passed over and the note is walked
        // with the order given.
        if (qlCheckMakerNoteFooter(space, context->ifdOffset, makerNoteLength, &footer) == 0 && footer.applies) {
            space.order = footer.order;
            space.shift = footer.shift;
            // Handing the order back lets the caller interpret the located values, which this form
            // leaves in the stream.
            context->byteOrder = footer.order;
        }
    }
    const qlInternalStatus s = qlWalkExifRequests(space, context->ifdOffset, list);
    return qlMapStatus(s == qlstatus::kNotFound ? qlstatus::kBadFormat : s);
}

int32_t qlLocateExifPropertyInStream(qlExifStreamContext* context, qlExifPropRequest* list)
{
    return locateInStream(context, list, 0);
}

int32_t qlLocateExifPropertiesInStream(qlExifStreamContext* context, qlExifPropRequest* list,
                                       uint32_t makerNoteLength)
{
    return locateInStream(context, list, makerNoteLength);
}

// Compares the first five characters without regard to case, so a longer make that merely begins
// with the name also matches.
int32_t qlIsMakerName(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length <= 4)
        return 0;
    static const char kName[] = "ORVAN";
    for (int i = 0; i < 5; ++i)
        if (std::toupper(bytes[i]) != kName[i])
            return 0;
    return 1;
}

bool qlIsMakerNameExactly(const uint8_t* bytes, uint32_t length)
{
    // Comparing six bytes takes in the terminator, so a name with more text after it is rejected,
    // as is any mixed case other than the two spellings.
    return bytes && length >= 6 && (std::memcmp(bytes, "ORVAN", 6) == 0 || std::memcmp(bytes, "Orvan", 6) == 0);
}

PANOQUILT_EXPORT int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer)
{
    // A null record is accepted and still returns 0. Zeroing after the free leaves no stale
    // pointer or length in the caller's record; the three functions below follow the same pattern.
    if (buffer) {
        qlFreeMem(buffer->data);
        std::memset(buffer, 0, sizeof *buffer);
    }
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseFreeOutPutInfo(qlOutputInfo* info)
{
    if (info) {
        qlFreeMem(info->iccProfile);
        qlFreeMem(info->iimBlock);
        qlFreeMem(info->xmpPacket);
        std::memset(info, 0, sizeof *info);
    }
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseFreeApp1Info(qlApp1Info* info)
{
    if (info) {
        qlFreeMem(info->data);
        std::memset(info, 0, sizeof *info);
    }
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseFreeExtensionInfo(qlExtensionInfo* info)
{
    if (info) {
        qlFreeMem(info->data);
        std::memset(info, 0, sizeof *info);
    }
    return 0;
}
