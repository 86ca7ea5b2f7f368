// Locating the Exif write list and the maker-note write list, in an Exif block in memory (values
// are changed where they lie) or in an Exif TIFF through its stream (values are copied, changed
// and written back at their offsets).
#include <cstring>

#include "exif/ExifRequests.h"
#include "heap/ByteAccess.h"
#include "memory/qlHandleMemory.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "writer/PropertyWriter.h"

using namespace qlwrite;

namespace {

// Gives the write rules access to an Exif file's values. The request lists and the value arrays
// run in parallel: main[i] describes what mainList[i] located, and note[i] does the same for
// noteList[i].
class ExifTargets : public qlWriteTargets {
public:
    ExifTargets()
    {
        exifWriteList(mainList);
        makerNoteWriteList(noteList);
    }
    ExifTargets(const ExifTargets&) = delete;
    ExifTargets& operator=(const ExifTargets&) = delete;

    bool isHeap() const override { return false; }
    qlLocatedValue* exif(ExifEntry e) override { return &main[e]; }
    // Returns null until the maker note has been located, and for tags outside the list. A listed
    // tag that the file lacks still gives a pointer, to an empty value, so callers must test its
    // length before they use data. The last list entry is left out of the search.
    qlLocatedValue* maker(uint16_t tag) override
    {
        if (!noteLocated)
            return nullptr;
        for (size_t i = 0; i + 1 < kMakerNoteListLength; ++i)
            if (noteList[i].tag == tag)
                return &note[i];
        return nullptr;
    }

    // ReplaceProperties2 reads the maker note only under this spelling of the maker's name.
    bool makerNoteReadable() const
    {
        // Compares the first 6 bytes only, so a longer maker string with this beginning passes
        // too.
        const qlLocatedValue& make = main[kMake];
        return mainList[kMakerNote].found && make.atLeast(6) && std::memcmp(make.data, "Orvan", 6) == 0;
    }
    uint32_t makerNoteOffset() const
    {
        // For this entry the data field carries an offset as a number, not an address, and must
        // not be dereferenced.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mainList[kMakerNote].data));
    }
    uint32_t makerNoteLength() const { return mainList[kMakerNote].capacity; }

    qlExifPropRequest mainList[kExifEntryCount];
    qlExifPropRequest noteList[kMakerNoteListLength];
    qlLocatedValue main[kExifEntryCount];
    qlLocatedValue note[kMakerNoteListLength];
    bool noteLocated = false;
};

// Turns the finished requests into located values, index by index. Entries that are not reads or
// were not found become empty values, which the write functions skip.
template <size_t N>
void takeLocated(const qlExifPropRequest (&list)[N], uint8_t order, qlLocatedValue (&out)[N])
{
    for (size_t i = 0; i < N; ++i) {
        out[i] = qlLocatedValue{};
        if (list[i].kind != QL_EXIF_READ || !list[i].found || !list[i].data)
            continue;
        out[i].data = static_cast<uint8_t*>(list[i].data);
        out[i].length = list[i].capacity;
        out[i].type = list[i].type;
        out[i].bigEndian = order == 1;
    }
}

// Writes back the values that the rules marked as modified, each at the file position kept in its
// request's reserved field. It stops at the first error, so values written before that stay
// changed in the file.
template <size_t N>
int32_t writeModified(qllStream* file, const qlExifPropRequest (&list)[N], const qlLocatedValue (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (values[i].modified)
            if (const int32_t s = qlWriteClientAt(file, list[i].reserved, values[i].data, values[i].length))
                return s;
    return 0;
}

}  // namespace

void qlFreeLocatedCopies(qlExifPropRequest* list, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        qlExifPropRequest& r = list[i];
        // Clearing data and found after the release makes a second call on the same list harmless.
        if (r.kind == QL_EXIF_READ && r.found && r.data) {
            qlFreeMem(r.data);
            r.data = nullptr;
            r.found = 0;
        }
    }
}

// Changes the block where it lies: the located values point into it, so the rules' writes take
// effect at once and no write-back step follows.
int32_t qlRewriteExifBlock(qlExifPropBuffer* exif, const qlWriteInputs& in)
{
    if (!exif || !exif->tiff)
        return qlstatus::kExportBadArgument;
    ExifTargets t;
    if (const int32_t s = qlLocateExifProperty(exif, t.mainList))
        return s;
    takeLocated(t.mainList, exif->byteOrder, t.main);
    if (t.makerNoteReadable()) {
        // The maker note is walked as an IFD of its own, through the same exif structure. Its
        // start offset is therefore put in for the walk, and both fields are restored afterwards,
        // whether the walk succeeded or not.
        const uint32_t savedIfd = exif->ifd0Offset;
        const uint8_t savedOrder = exif->byteOrder;
        exif->ifd0Offset = t.makerNoteOffset();
        // A maker note that cannot be located only leaves its values unwritten.
        if (qlLocateExifProperties(exif, t.noteList, t.makerNoteOffset(), t.makerNoteLength()) == 0) {
            // Must come before the byte order is restored, since the note's values are read in the
            // order that the walk left in exif.
            takeLocated(t.noteList, exif->byteOrder, t.note);
            t.noteLocated = true;
        }
        exif->ifd0Offset = savedIfd;
        exif->byteOrder = savedOrder;
        // The rules consult the model id and tag 180, so both are taken before the rules run and
        // can change any value.
        if (const qlLocatedValue* id = t.maker(16); id && id->atLeast(4)) {
            t.hasModelId = true;
            t.modelId = qlLoad32(id->data, id->bigEndian);
        }
        if (const qlLocatedValue* v = t.maker(180); v && v->atLeast(2)) {
            t.hasTag180 = true;
            t.tag180 = qlReadElement(v, 0);
        }
    }
    qlApplyWriteRules(t, in);
    return 0;
}

// Works on copies of the values read through the stream. The order is locate, apply the rules to
// the copies, write back the modified ones, then free the copies.
int32_t qlRewriteExifTiff(qllStream* file, const qlExifPropBuffer& exif, const qlWriteInputs& in)
{
    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(&adapter.stream, 1024, &reader))
        return adapter.clientStatus ? adapter.clientStatus : qlMapStatus(s);
    ExifTargets t;
    int32_t status;
    {
        qlBufReaderScope scope(reader);
        qlExifStreamContext context{&adapter.stream, &reader, nullptr, 0, exif.byteOrder, 0, exif.ifd0Offset};
        status = qlLocateExifPropertyInStream(&context, t.mainList);
        if (status == 0) {
            takeLocated(t.mainList, exif.byteOrder, t.main);
            if (t.makerNoteReadable()) {
                // The footer rule applies here as in memory: a maker note that was moved is written
                // where its values now lie, not where its stored offsets point.
                qlExifStreamContext note{&adapter.stream, &reader, nullptr, 0, exif.byteOrder, 0,
                                         t.makerNoteOffset()};
                // A failure here does not touch status: the main list is still written, and the
                // note is skipped because noteLocated stays false.
                if (qlLocateExifPropertiesInStream(&note, t.noteList, t.makerNoteLength()) == 0) {
                    takeLocated(t.noteList, note.byteOrder, t.note);
                    t.noteLocated = true;
                }
            }
        }
    }
    // The main values go out first; if one of them fails, the maker note is not written.
    if (status == 0) {
        qlApplyWriteRules(t, in);
        status = writeModified(file, t.mainList, t.main);
        if (status == 0 && t.noteLocated)
            status = writeModified(file, t.noteList, t.note);
    } else if (adapter.clientStatus) {
        status = adapter.clientStatus;
    }
    // Reached on success and failure alike after the locating step. The copies must last until
    // here because the write-back reads from them.
    qlFreeLocatedCopies(t.mainList);
    qlFreeLocatedCopies(t.noteList);
    return status;
}
