// Replacing one stored value with the bytes of a source stream. A 32-bit selector names the
// value: bits 0-15 the tag, 16-19 the TIFF type of an Exif value, 20-23 the place (an IFD or a
// sub-heap), 24-27 a conversion.
#include <cstring>

#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "exif/ExifRequests.h"
#include "heap/ByteAccess.h"
#include "heap/HeapContainer.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "stream/OpenedStream.h"
#include "tiff/TiffAccess.h"
#include "writer/PropertyWriter.h"

namespace {

constexpr int32_t kSelectorProblem = qlstatus::kExportNoShootingInfo;  // 0x04000050

// For example, 0x01020132 splits into tag 0x0132, type 2, place 0 and conversion 1. The raw value
// is kept because the special conversions are recognised by the whole selector, not by its fields.
struct Selector {
    uint16_t tag;
    uint16_t type;
    uint8_t place;
    uint8_t conversion;
    uint32_t raw;

    explicit Selector(uint32_t s)
        : tag(static_cast<uint16_t>(s)), type((s >> 16) & 0xF), place((s >> 20) & 0xF), conversion((s >> 24) & 0xF),
          raw(s)
    {
    }
};

// These are DateTime in place 0 and DateTimeOriginal and DateTimeDigitized in place 1, each as
// ASCII with conversion 1. Conversion 1 is refused for any other Exif selector.
constexpr uint32_t kDateSelectors[] = {0x01020132, 0x01129003, 0x01129004};
constexpr uint32_t kHeapTimeSelector = 0x1100180e;

// The source stream read whole into a new block.
class Source {
public:
    // The block belongs to this object, so the early returns of the callers release it.
    ~Source() { qlFreeMem(bytes); }
    // A stream error is returned as it is. An empty source or a failed allocation raises no stream
    // error, so the last line turns both into the selector problem; after a 0 result, bytes is
    // non-null and length is not 0.
    int32_t read(qllStream* stream)
    {
        const int32_t result = qlRunOnOpenedStream(stream, 1, [&](qlClientAdapter&) {
            uint32_t err = 0;
            length = QllStream_Length(stream, &err);
            if (err == 0 && length != 0) {
                bytes = static_cast<uint8_t*>(qlAllocBlock(length));
                if (bytes)
                    QllStream_ReadFull(stream, bytes, length, qlstatus::kExportBase, &err);
            }
            return static_cast<int32_t>(err);
        });
        if (result)
            return result;
        return length != 0 && bytes ? 0 : kSelectorProblem;
    }
    // Needs a successful read. A source shorter than four bytes leaves the remaining bytes of the
    // word zero.
    uint32_t firstWord() const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes, length < 4 ? length : 4);
        return v;
    }

    uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// Clears the value, then copies what fits in the value's own units.
void replaceValue(qlLocatedValue* v, const Source& source, uint16_t type)
{
    // Clearing first means a source shorter than the value leaves zeros behind it, not the tail of
    // the old value. The stored length never changes.
    std::memset(v->data, 0, v->length);
    qlWriteGenericAs(v, source.bytes, source.length, type);
}

// --- heap files -----------------------------------------------------------------------------

int32_t qlReplaceHeapRecord(const qlPropHeapObject& heap, const Selector& sel, qllStream* sourceStream)
{
    // Each place from 0 to 5 has exactly one slot in the list below, so past this check target is
    // sure to be set.
    if (sel.place > 5)
        return kSelectorProblem;
    // One request at the selected place; its want flag is the selector's upper half.
    const qlHeapRequest request{sel.tag, static_cast<uint16_t>((sel.raw >> 16) != 0), nullptr, 0};
    const qlHeapRequest end{0, 0, nullptr, 0};
    // Eleven fixed entries and the one request make 12, within the 16 available.
    qlHeapRequest list[16];
    size_t n = 0;
    qlHeapRequest* target = nullptr;
    auto add = [&](const qlHeapRequest& r) { list[n++] = r; };
    // Puts the request into the walk only at the selected place and remembers where it landed, so
    // that the result can be read from the list afterwards.
    auto place = [&](uint8_t p) {
        if (sel.place == p) {
            target = &list[n];
            add(request);
        }
    };
    // The order of the entries is the nesting of the sub-heaps: each one named here is closed by
    // an end entry, and the last end closes the root. Place 4 lies inside 0x3004, which itself
    // lies inside 0x2807, hence the two ends after it.
    place(0);
    add({0x3002, 1, nullptr, 0});
    place(1);
    add(end);
    add({0x2804, 1, nullptr, 0});
    place(2);
    add(end);
    add({0x2807, 1, nullptr, 0});
    place(3);
    add({0x3004, 1, nullptr, 0});
    place(4);
    add(end);
    add(end);
    add({0x300b, 1, nullptr, 0});
    place(5);
    add(end);
    add(end);
    // The walk takes the address of its list pointer, so it gets a separate cursor.
    qlHeapRequest* cursor = list;
    if (const uint16_t s = _GetHeapRecordEntryPtr(heap, &cursor))
        return qlMapStatus(s);
    Source source;
    if (const int32_t s = source.read(sourceStream))
        return s;
    // A record the heap does not hold is reported as success and nothing is changed in the heap
    // image.
    if (!target->found)
        return 0;
    // The value points into the heap image itself, so the edits below reach the file when the
    // caller writes that image back.
    qlLocatedValue v{static_cast<uint8_t*>(target->destination), target->size, qlHeapRecordType(sel.tag),
                     heap.byteOrder == 1, false};
    // This must come before the conversion check, which would refuse it. The source's seconds are
    // moved by the record's zone word: 1000 with a zone of 3600 stores 4600. The rest of the
    // record stays.
    if (sel.raw == kHeapTimeSelector) {
        const uint32_t zone = qlReadWordAt(&v, 4);
        qlWriteWordAt(&v, 0, source.firstWord() + zone);
        return 0;
    }
    // Bits 11 to 13 of the tag give its data type. 0x1810 gives 3 and passes; 0x2804 gives 5 and
    // 0x3002 gives 6, so a whole sub-heap cannot be overwritten as if it were a value.
    if (sel.conversion != 0 || ((sel.tag >> 11) & 7) > 3)
        return kSelectorProblem;
    replaceValue(&v, source, v.type);
    return 0;
}

// --- Exif files -----------------------------------------------------------------------------

// Positions in the 12-entry list.
constexpr size_t kMakeAt = 1, kMakerNoteAt = 4;

// The target points into the object's own arrays, so an object must not be copied once its list is
// built. The note order is filled in only for place 4, since a maker note may be walked in a byte
// order of its own.
struct ExifLocation {
    qlExifPropRequest list[12];
    qlExifPropRequest note[2];
    qlExifPropRequest* target = nullptr;
    uint8_t noteOrder = 0;
};

// The walk visits the first IFD, the Exif IFD, the interoperability IFD inside it and then the
// next IFD. Each has a placeholder with tag 0, and only the selected one is turned into the
// request. Place 4 leaves all of them empty, because its value is looked up in the maker note by a
// second walk.
void buildExifList(ExifLocation* l, const Selector& sel)
{
    const qlExifPropRequest placeholder = qlExifRead(0, 0, 0);
    qlExifPropRequest* r = l->list;
    const qlExifPropRequest items[12] = {placeholder,
                                         qlExifRead(271, qltiff::kAscii, 0),
                                         qlExifKind(QL_EXIF_ENTER_SUB_IFD, qltiff::kTagExifIfd),
                                         placeholder,
                                         qlExifKind(QL_EXIF_LOCATE, 37500),
                                         qlExifKind(QL_EXIF_ENTER_SUB_IFD, 40965),
                                         placeholder,
                                         qlExifKind(QL_EXIF_LEAVE_SUB_IFD),
                                         qlExifKind(QL_EXIF_LEAVE_SUB_IFD),
                                         qlExifKind(QL_EXIF_NEXT_IFD),
                                         placeholder,
                                         qlExifKind(QL_EXIF_END)};
    std::memcpy(r, items, sizeof items);
    // The index is the selector's place, the value the position of that IFD's placeholder in the
    // list above; the two must be changed together.
    constexpr size_t kAt[] = {0, 3, 6, 10};
    l->note[0] = qlExifRead(sel.tag, sel.type, 0);
    l->note[1] = qlExifKind(QL_EXIF_END);
    if (sel.place < 4) {
        l->target = &r[kAt[sel.place]];
        l->target->tag = sel.tag;
        l->target->type = sel.type;
    } else {
        l->target = &l->note[0];
    }
}

// Six bytes take in the terminator after the five letters, so a longer name that merely starts
// with them does not match.
bool isMakerMake(const qlExifPropRequest& make)
{
    return make.found && make.data && make.capacity >= 6 &&
           (std::memcmp(make.data, "ORVAN", 6) == 0 || std::memcmp(make.data, "Orvan", 6) == 0);
}

// The memory form hands out pointers into the Exif block; the stream form copies of each value.
int32_t locateExif(ExifLocation* l, const Selector& sel, qlExifPropBuffer* exif, qlExifStreamContext* context)
{
    // Exactly one of the two forms is used: a null exif selects the stream form, which then needs
    // a context.
    int32_t s = exif ? qlLocateExifProperty(exif, l->list) : qlLocateExifPropertyInStream(context, l->list);
    if (s != 0 || sel.place != 4)
        return s;
    // The maker note is walked only for the make it is known for, as another make's note need not
    // be laid out as an IFD.
    if (!isMakerMake(l->list[kMakeAt]) || !l->list[kMakerNoteAt].found)
        return kSelectorProblem;
    // For a locate request the data field carries the note's offset as a number, not a pointer,
    // and the capacity carries its length.
    const auto noteOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(l->list[kMakerNoteAt].data));
    const uint32_t noteLength = l->list[kMakerNoteAt].capacity;
    if (exif) {
        // The note walk starts from the block's own IFD offset and may change its byte order. Both
        // are put back even when the walk fails, because the block is still used afterwards; the
        // order found is saved first for writing the value.
        const uint32_t savedIfd = exif->ifd0Offset;
        const uint8_t savedOrder = exif->byteOrder;
        exif->ifd0Offset = noteOffset;
        s = qlLocateExifProperties(exif, l->note, noteOffset, noteLength);
        l->noteOrder = exif->byteOrder;
        exif->ifd0Offset = savedIfd;
        exif->byteOrder = savedOrder;
    } else {
        // A copy of the context takes the changes here, so there is nothing to restore.
        qlExifStreamContext note = *context;
        note.ifdOffset = noteOffset;
        s = qlLocateExifPropertiesInStream(&note, l->note, noteLength);
        l->noteOrder = note.byteOrder;
    }
    return s;
}

// A value that is not stored is refused, since there is no room to add one. The byte order is
// passed in because a maker note's may differ from the block's.
int32_t writeExifValue(const ExifLocation& l, const Selector& sel, uint8_t order, const Source& source)
{
    qlExifPropRequest* r = l.target;
    if (!r->found || !r->data || r->capacity == 0)
        return kSelectorProblem;
    qlLocatedValue v{static_cast<uint8_t*>(r->data), r->capacity, sel.type, order == 1, false};
    if (sel.conversion == 0) {
        replaceValue(&v, source, sel.type);
        return 0;
    }
    bool isDate = false;
    for (uint32_t d : kDateSelectors)
        isDate = isDate || d == sel.raw;
    if (sel.conversion != 1 || !isDate)
        return kSelectorProblem;
    char date[20];
    // The source holds signed seconds: 0 with a local offset of 3600 gives 1970:01:01 01:00:00.
    qlFormatExifDate(int64_t(static_cast<int32_t>(source.firstWord())) + qlLocalOffsetNow(), date);
    qlWriteGenericAs(&v, date, sizeof date, qltiff::kAscii);
    return 0;
}

int32_t qlReplaceExifValue(qllStream* file, qlParserStream* stream, uint16_t kind, qlExifPropBuffer* exif,
                           const Selector& sel, qllStream* sourceStream)
{
    // Exif has no place 5, and tag 0 would look like one of the list's placeholders.
    if (sel.place > 4 || sel.tag == 0 || sel.type == 0)
        return kSelectorProblem;
    ExifLocation l;
    buildExifList(&l, sel);
    // In a JPEG the value is edited inside the block in memory and the whole block is then written
    // over its segment. Any failure before that returns without touching the file.
    if (kind == qlkind::kExifJpeg) {
        if (const int32_t s = locateExif(&l, sel, exif, nullptr))
            return s;
        Source source;
        if (const int32_t s = source.read(sourceStream))
            return s;
        const uint8_t order = sel.place == 4 ? l.noteOrder : exif->byteOrder;
        if (const int32_t s = writeExifValue(l, sel, order, source))
            return s;
        return qlWriteExifApp1InPlace(file, *exif);
    }
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return qlMapStatus(s);
    int32_t s;
    {
        // The reader is needed only for locating. The values found are copies, so they stay usable
        // after this scope ends.
        qlBufReaderScope scope(reader);
        qlExifStreamContext context{stream, &reader, nullptr, 0, exif->byteOrder, 0, exif->ifd0Offset};
        s = locateExif(&l, sel, nullptr, &context);
    }
    // From here a failure is carried in s instead of returned, so that the located copies are
    // freed on every path.
    Source source;
    if (s == 0)
        s = source.read(sourceStream);
    const uint8_t order = sel.place == 4 ? l.noteOrder : exif->byteOrder;
    if (s == 0)
        s = writeExifValue(l, sel, order, source);
    // Only the value's own bytes are written, at the file position that the walk left in the
    // reserved field and with the stored length, so nothing else in the TIFF moves.
    if (s == 0)
        s = qlWriteClientAt(file, l.target->reserved, l.target->data, l.target->capacity);
    qlFreeLocatedCopies(l.list);
    qlFreeLocatedCopies(l.note);
    return s;
}

}  // namespace

// The file is opened for the whole operation and the source only while it is read. The detected
// kind decides between the heap and the Exif path, and the file is written only after the value
// has been replaced in memory.
PANOQUILT_EXPORT int32_t QLParseReplaceSingleProperty(qllStream* file, uint8_t* kind, uint32_t selector,
                                                       qllStream* source)
{
    if (!qlHasReadHooks(file) || !file->write || !source)
        return qlstatus::kExportBadArgument;
    return qlRunOnOpenedStream(file, 2, [&](qlClientAdapter& adapter) {
        qlDetection d;
        const int32_t detected = qlDetection::exported(adapter, d.run(&adapter.stream));
        // A failed detection reports kind 0, and the caller gets the kind before any error is
        // returned.
        const uint8_t publicKind = detected == 0 ? qlPublicKindOf(d.kind) : 0;
        if (kind)
            *kind = publicKind;
        if (detected != 0)
            return detected;
        const Selector sel(selector);
        switch (publicKind) {
        case qlimagekind::kVkfRaw:
        case qlimagekind::kHeapJpeg:
        case qlimagekind::kTiffRaw: {
            const int32_t result = qlReplaceHeapRecord(d.heap, sel, source);
            if (result != 0)
                return result;
            // The whole heap image is written back, not just the changed record.
            return qlWriterStatus(adapter, qlWriteHeapBack(file, &adapter.stream, d.kind, d.heap, d.heapSegment));
        }
        case qlimagekind::kExifJpeg:
        case qlimagekind::kExifTiff: {
            const int32_t result = qlReplaceExifValue(file, &adapter.stream, d.kind, &d.exif, sel, source);
            // A client hook's failure replaces the writer's code only when the replacement failed;
            // a success is returned as 0.
            return result != 0 ? qlWriterStatus(adapter, result) : 0;
        }
        default:
            return qlstatus::kExportBadFormat;
        }
    });
}
