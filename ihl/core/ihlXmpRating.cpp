// Every component object, wrapper and buffer is made for one call and released before it
// returns. Failures inside travel as exceptions carrying a library status.
#include "ihlXmpRating.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CipIfacePtr.h"
#include "CipQllStreamWrapper.h"
#include "CipXmpComponents.h"
#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlLibrary.h"
#include "ihlObjects.h"
#include "ihlParse.h"
#include "ihlPropertyStrings.h"
#include "ihlProperties.h"
#include "ihlXmpPacket.h"

namespace ihl {

namespace {

// The kind used for a movie's JPEG companion; XmpPacketPath gives it the same packet path as a
// JPEG.
constexpr uint8_t kMovieCompanionKind = 6;
// Appended to a packet path, which already ends in a slash: "/app1/xmp/" becomes
// "/app1/xmp/xmp:Rating".
constexpr const char* kRatingName = "xmp:Rating";
// The copy does not show the same image as its source.
constexpr int32_t kCopyDiffers = IHL_ERR_COPY_DIFFERS;

// The exception that carries a library status out of the helpers. It must not leave the public
// functions, so guarded turns it back into a return value; editPacket catches it earlier for its
// own fallback.
struct Failure {
    int32_t status;
};

[[noreturn]] void fail(int32_t status)
{
    throw Failure{status};
}

void check(CipResult result)
{
    if (!CipSucceeded(result))
        fail(StatusOfComponentResult(result));
}

// May be null when no component is bound. The public functions test this before any helper calls
// through the pointer.
CipCreateObjectFn factory()
{
    return reinterpret_cast<CipCreateObjectFn>(ComponentFactory());
}

template <class T>
void create(const CipGUID& clsid, const CipGUID& iid, CipIfacePtr<T>& out)
{
    check(factory()(&clsid, &iid, out.OutVoid()));
}

CipIfacePtr<CipStream_i> wrap(qllStream* stream, uint16_t mode)
{
    CipIfacePtr<CipStream_i> wrapper;
    check(ihl_WrapQllStream(wrapper.Out(), stream, mode));
    return wrapper;
}

// The throwing form of XmpPacketPath: a kind without a packet ends the operation, so callers need
// no null test.
const char* packetPath(uint8_t kind)
{
    const char* path = XmpPacketPath(kind);
    if (path == nullptr)
        fail(IHL_ERR_NOT_SUPPORTED);
    return path;
}

std::string ratingPath(uint8_t kind)
{
    return std::string(packetPath(kind)) + kRatingName;
}

CipIfacePtr<CipXmpDocument_i> parse(qllStream* stream, uint16_t mode)
{
    CipIfacePtr<CipXmpParser_i> parser;
    create(kCLSID_XmpParser, kIID_XmpParser, parser);
    CipIfacePtr<CipStream_i> wrapper = wrap(stream, mode);
    // The same stream is parsed several times during a verification, so each parse has to start
    // from the beginning and not where the last user left the position.
    check(wrapper->SetPosition(0));
    CipIfacePtr<CipXmpDocument_i> document;
    check(parser->ParseStream(wrapper.Get(), document.Out()));
    return document;
}

bool hasEntry(CipXmpDocument_i* document, const char* path)
{
    uint8_t present = 0;
    check(document->HasEntry(path, &present));
    return present != 0;
}

CipIfacePtr<CipXmpValue_i> newValue()
{
    CipIfacePtr<CipXmpValue_i> value;
    create(kCLSID_XmpValue, kIID_XmpValue, value);
    return value;
}

void setRatingEntry(CipXmpDocument_i* document, uint8_t kind, double rating)
{
    CipIfacePtr<CipXmpValue_i> value = newValue();
    // The rating is stored as rounded decimal text, the same form that WriteRatingPacket produces,
    // so 3.5 is stored as "4" on either route.
    check(value->SetText(RatingText(rating).c_str()));
    check(document->SetEntry(ratingPath(kind).c_str(), value.Get()));
}

// The value's data, exported into a memory stream of the component and read back.
std::vector<uint8_t> exportedData(CipXmpValue_i* value)
{
    CipIfacePtr<CipUnknown_i> data;
    check(value->GetDataObject(data.Out()));
    CipIfacePtr<CipXmpDataExport_i> exporter;
    check(data->QueryInterface(kIID_XmpDataExport, exporter.OutVoid()));
    CipIfacePtr<CipStream_i> memory;
    create(kCLSID_XmpMemoryStream, kIID_XmpMemoryStream, memory);
    check(exporter->ExportTo(memory.Get()));
    int64_t size = 0;
    check(memory->GetSize(&size));
    // The size is checked before it is narrowed for the vector and for the 32-bit read count; a
    // negative or larger size is reported as lack of memory.
    if (size < 0 || size > 0x7FFFFFFF)
        fail(IHL_ERR_NO_MEMORY);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The export wrote into this same stream, so it is rewound before reading.
    check(memory->SetPosition(0));
    uint32_t read = 0;
    check(memory->Read(bytes.data(), static_cast<uint32_t>(size), &read));
    bytes.resize(read);
    return bytes;
}

// Changes the rating inside the packet itself, which keeps the file's size.
int32_t editPacket(CipXmpDocument_i* document, const char* path, double rating)
{
    // Failures are returned here and not thrown on, because writeRating answers them by trying the
    // slower route through the rating entry.
    try {
        CipIfacePtr<CipXmpValue_i> value = newValue();
        check(document->GetEntry(path, value.Get()));
        std::vector<uint8_t> packet = exportedData(value.Get());
        // This works on a copy of the packet. A refusal, such as a packet of another form, returns
        // before SetEntry and leaves the document's entry as it was.
        if (int32_t status = ReplacePacketRating(packet.data(), static_cast<uint32_t>(packet.size()), rating);
            status != 0)
            return status;
        // The value still holds the entry just read, so it is emptied before it takes the edited
        // bytes.
        check(value->Reset());
        check(value->SetBytes(packet.data(), static_cast<uint32_t>(packet.size())));
        check(document->SetEntry(path, value.Get()));
        return 0;
    } catch (const Failure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        return IHL_ERR_NO_MEMORY;
    }
}

double readRating(qllStream* stream, uint8_t kind)
{
    const char* path = packetPath(kind);
    CipIfacePtr<CipXmpDocument_i> document = parse(stream, QLL_OPEN_READ);
    // A file without a packet is answered as not supported; a packet without a rating fails in
    // GetEntry below, with the status that its result maps to.
    if (!hasEntry(document.Get(), path))
        fail(IHL_ERR_NOT_SUPPORTED);
    CipIfacePtr<CipXmpValue_i> value = newValue();
    check(document->GetEntry(ratingPath(kind).c_str(), value.Get()));
    const char* text = nullptr;
    check(value->GetText(&text));
    // A missing text reads as 0, and so does text that does not start with a number, because
    // strtod then returns 0.
    return text != nullptr ? std::strtod(text, nullptr) : 0.0;
}

// Changes the rating of a file in place. The packet edit is tried first because it keeps the
// packet's size; otherwise the rating entry is set and the component is asked whether the result
// still fits. A file without a packet is refused, as adding one is the work of copyWithRating.
void writeRating(qllStream* stream, uint8_t kind, double rating)
{
    const char* path = packetPath(kind);
    CipIfacePtr<CipXmpDocument_i> document = parse(stream, QLL_OPEN_READ_WRITE);
    if (!hasEntry(document.Get(), path))
        fail(IHL_ERR_NOT_FOUND);
    if (editPacket(document.Get(), path, rating) != 0) {
        setRatingEntry(document.Get(), kind, rating);
        uint8_t first = 0, notInPlace = 0, third = 0;
        check(document->QueryUpdate(&first, &notInPlace, &third));
        // This has to be decided before SaveTo: failing here leaves the change in the document
        // alone and the save is never started.
        if (notInPlace != 0)
            fail(IHL_ERR_NOT_FOUND);
    }
    check(document->SaveTo(nullptr));
}

// Writes a copy of the source with the new rating. The change is made in the parsed document, and
// saving it to the destination produces the copy. Unlike writeRating, this can add a packet where
// there is none, since the copy may be larger than its source.
void copyWithRating(qllStream* source, uint8_t kind, double rating, qllStream* destination)
{
    const char* path = packetPath(kind);
    CipIfacePtr<CipXmpDocument_i> document = parse(source, QLL_OPEN_READ);
    // An existing packet may hold other properties, so just its rating entry is replaced; a new
    // packet is built when there is none to preserve.
    if (hasEntry(document.Get(), path)) {
        setRatingEntry(document.Get(), kind, rating);
    } else {
        if (kind == kMovieCompanionKind)
            fail(IHL_ERR_NOT_FOUND);
        const uint32_t size = RatingPacketSize(kind);
        // A size of 0 means that no packet can be added to this kind, and it must be caught before
        // an empty one is built.
        if (size == 0)
            fail(IHL_ERR_NOT_SUPPORTED);
        std::vector<uint8_t> packet(size);
        if (int32_t status = WriteRatingPacket(rating, size, packet.data()); status != 0)
            fail(status);
        CipIfacePtr<CipXmpValue_i> value = newValue();
        check(value->Reset());
        check(value->SetBytes(packet.data(), size));
        check(document->SetEntry(path, value.Get()));
    }
    // The destination is opened after the document has been changed, so a failure up to this point
    // leaves its old content alone.
    CipIfacePtr<CipStream_i> out = wrap(destination, QLL_OPEN_WRITE);
    // Without this, a longer earlier file would leave its tail behind the new one.
    check(out->SetSize(0));
    check(document->SaveTo(out.Get()));
}

// 0 when the entry of the copy agrees with the source's.
int32_t compareEntry(qllStream* a, qllStream* b, const char* path, bool toEndOfImage)
{
    // Here a is the source and b the copy. Both are parsed anew for each path, and the two sides
    // are treated differently: what the source lacks is not required of the copy.
    CipIfacePtr<CipXmpDocument_i> documentA = parse(a, QLL_OPEN_READ);
    CipIfacePtr<CipXmpValue_i> valueA = newValue();
    const CipResult found = documentA->GetEntry(path, valueA.Get());
    // An entry the source does not have counts as agreement, as does a positive result; other
    // failures are returned.
    if (found != 0) {
        const int32_t status = StatusOfComponentResult(found);
        return status == IHL_ERR_NOT_FOUND || found > 0 ? 0 : status;
    }
    CipIfacePtr<CipXmpDocument_i> documentB = parse(b, QLL_OPEN_READ);
    CipIfacePtr<CipXmpValue_i> valueB = newValue();
    // An entry present in the source but missing from the copy throws here and so fails the
    // verification.
    check(documentB->GetEntry(path, valueB.Get()));
    CipXmpValueInfo info{};
    check(valueA->GetInfo(&info));
    if ((info.flags & kXmpValueIsBytes) != 0) {
        const uint8_t *bytesA = nullptr, *bytesB = nullptr;
        uint32_t countA = 0, countB = 0;
        check(valueA->GetBytes(&bytesA, &countA));
        check(valueB->GetBytes(&bytesB, &countB));
        // The copy may be longer than the source but must begin with all of its bytes; an empty
        // source entry agrees with anything.
        const bool equal = countB >= countA && (countA == 0 || std::memcmp(bytesA, bytesB, countA) == 0);
        return equal ? 0 : kCopyDiffers;
    }
    const std::vector<uint8_t> dataA = exportedData(valueA.Get());
    const std::vector<uint8_t> dataB = exportedData(valueB.Get());
    // For exported data the copy sets the length to compare, and the source may be longer.
    size_t n = dataB.size();
    if (toEndOfImage) {
        size_t at = 0;
        // Looks for the JPEG end-of-image marker in the copy, so that bytes after it do not count.
        // With FF D9 at offsets 998 and 999 the loop stops at 998 and n becomes 999. Data without
        // the marker counts as different.
        while (at + 1 < dataB.size() && !(dataB[at] == 0xFF && dataB[at + 1] == 0xD9))
            ++at;
        if (at + 1 >= dataB.size())
            return kCopyDiffers;
        n = at + 1;
    }
    const bool equal = dataA.size() >= n && std::memcmp(dataA.data(), dataB.data(), n) == 0;
    return equal ? 0 : kCopyDiffers;
}

// An entry to compare, and whether its data is a JPEG stream to be compared no further than its
// end-of-image marker.
struct ComparedPath {
    const char* path;
    bool toEndOfImage;
};

// The image data to compare for each kind, by component path. An empty list means that the kind
// cannot be verified, and verifyCopy then rejects the copy, so a newly supported kind needs its
// paths here.
std::vector<ComparedPath> comparedPaths(uint8_t kind)
{
    switch (kind) {
    case IHL_KIND_RAW:
        return {{"/VKFThumbnail", false}, {"/VKFPreview", false}, {"/VKFImage", false}};
    case IHL_KIND_JPEG:
    case IHL_KIND_CAMERA_JPEG:
        return {{"/optionaldata", false}, {"/app1/[1]ifd/thumbnail", true}, {"/sos", false}};
    case IHL_KIND_TIFF:
    case IHL_KIND_CAMERA_TIFF:
    case IHL_KIND_TIFF_16:
        return {{"/optionaldata", false}, {"/ifd/thumbnail", false}, {"/[1]ifd/thumbnail", false}};
    case IHL_KIND_RAW_TIFF:
        return {{"/optionaldata", false}, {"/ifd/thumbnail", false}, {"/[1]ifd/thumbnail", false}, {"/thumbnail", false}};
    case IHL_KIND_RAW_2:
        return {{"/optionaldata", false},     {"/ifd/thumbnail", false},     {"/[1]ifd/thumbnail", false},
                {"/[2]ifd/thumbnail", false}, {"/[3]ifd/thumbnail", false}};
    default:
        return {};
    }
}

int32_t allStrings(qllStream* stream, std::vector<char>& text)
{
    ImageObject* object = nullptr;
    if (int32_t status = CreateObject(stream, nullptr, &object); status != 0)
        return status;
    int32_t status = PrepareImage(object, false);
    if (status == 0)
        status = AllPropertyStrings(*object, nullptr, text);
    // The object is disposed of whether or not preparing it or reading its strings succeeded; the
    // stream remains the caller's.
    DisposeObject(object);
    return status;
}

// Both files must show the same image apart from the rating.
int32_t verifyCopy(qllStream* source, uint8_t kind, qllStream* copy)
{
    std::vector<char> textA, textB;
    if (int32_t status = allStrings(source, textA); status != 0)
        return status;
    if (int32_t status = allStrings(copy, textB); status != 0)
        return status;
    // The copy's strings must begin with the whole text of the source's; further text after that
    // is accepted.
    if (textB.size() < textA.size() || std::memcmp(textA.data(), textB.data(), textA.size()) != 0)
        return kCopyDiffers;
    const std::vector<ComparedPath> paths = comparedPaths(kind);
    // Without this test, a kind with no paths would pass with its image data never compared.
    if (paths.empty())
        return kCopyDiffers;
    for (const ComparedPath& path : paths) {
        if (int32_t status = compareEntry(source, copy, path.path, path.toEndOfImage); status != 0)
            return status;
    }
    return 0;
}

// The stream and the kind the rating lives in: a movie's rating is that of its JPEG companion.
int32_t ratingStream(ImageObject& object, qllStream** stream, uint8_t* kind)
{
    *kind = CachedKind(object);
    *stream = object.main;
    // The rating is not kept in the movie file, so both the stream and the kind are switched to
    // the companion. Without a companion the request is refused.
    if (IsMovieKind(*kind)) {
        if (object.companion == nullptr)
            return IHL_ERR_BAD_ARGUMENT;
        *stream = object.companion;
        *kind = kMovieCompanionKind;
    }
    return *stream != nullptr ? 0 : IHL_ERR_NO_STREAM;
}

// Runs the work and turns exceptions into statuses, so that none crosses the library's boundary.
// Anything other than a Failure, such as a failed allocation, becomes 2, the same general status
// that unknown component results get.
template <class Work>
int32_t guarded(Work work)
{
    try {
        return work();
    } catch (const Failure& failure) {
        return failure.status;
    } catch (...) {
        return 2;
    }
}

}  // namespace

// The component path of the XMP packet for each kind, or null where no rating can be kept. The
// paths must keep their closing slash, because ratingPath appends the property name directly.
const char* XmpPacketPath(uint8_t kind)
{
    switch (kind) {
    case IHL_KIND_RAW:
        return "/optionaldata/optionalxmp/";
    case IHL_KIND_JPEG:
    case IHL_KIND_CAMERA_JPEG:
    case kMovieCompanionKind:
        return "/app1/xmp/";
    case IHL_KIND_TIFF:
    case IHL_KIND_CAMERA_TIFF:
    case IHL_KIND_TIFF_16:
    case IHL_KIND_RAW_TIFF:
    case IHL_KIND_RAW_2:
        return "/ifd/xmp/";
    default:
        return nullptr;
    }
}

int32_t StatusOfComponentResult(CipResult result)
{
    if (result >= 0)
        return 0;
    // Keeps the low 16 bits and bit 30, so 0x80040005 is looked up as 5 and gives 7. A result with
    // bit 30 set is larger than any case or range below and ends as 2.
    const uint32_t masked = static_cast<uint32_t>(result) & 0x4000FFFFu;
    switch (masked) {
    case 2:
        return 1;
    case 3:
        return 5;
    case 4:
        return 6;
    case 5:
    case 130:
        return 7;
    case 16:
    case 19:
        return 96;
    case 17:
        return 97;
    case 18:
        return 98;
    case 64:
        return 3;
    case 65:
        return 4;
    case 128:
        return 81;
    case 129:
    case 131:
    case 132:
    case 133:
    case 134:
        return 80;
    default:
        // Two ranges are shifted as a whole: 6 to 9 become 8 to 11, and 96 to 110 become 32 to 46,
        // so 100 gives 36.
        if (masked >= 6 && masked <= 9)
            return static_cast<int32_t>(masked) + 2;
        if (masked >= 96 && masked <= 110)
            return static_cast<int32_t>(masked) - 64;
        return 2;
    }
}

int32_t ReadXmpRating(ImageObject& object, PropertyAnswer& answer)
{
    if (factory() == nullptr)
        return IHL_ERR_NOT_BOUND;
    qllStream* stream = nullptr;
    uint8_t kind = 0;
    if (int32_t status = ratingStream(object, &stream, &kind); status != 0)
        return status;
    return guarded([&] {
        // Narrowed to float, the type that WriteXmpRating also takes from its record.
        const float rating = static_cast<float>(readRating(stream, kind));
        answer.Set(IHL_PROP_XMP_RATING, &rating, sizeof rating);
        answer.SetLength(8);
        return 0;
    });
}

int32_t WriteXmpRating(ImageObject& object, uint32_t, const qlRuntimeTypeProperty* record)
{
    if (factory() == nullptr)
        return IHL_ERR_NOT_BOUND;
    // The length is checked before the copy, which would otherwise read past a short record.
    // Copying the bytes also works for data that is not aligned for a float.
    if (record->length < sizeof(float))
        return IHL_ERR_BAD_ARGUMENT;
    float rating = 0;
    std::memcpy(&rating, record->data, sizeof rating);
    // A rating that is no number would be written as garbage text.
    if (!std::isfinite(rating))
        return IHL_ERR_BAD_ARGUMENT;
    qllStream* stream = nullptr;
    uint8_t kind = 0;
    if (int32_t status = ratingStream(object, &stream, &kind); status != 0)
        return status;
    return guarded([&] {
        writeRating(stream, kind, rating);
        return 0;
    });
}

// Writes a rated copy of the image to the destination and sets *written to 1 after the copy has
// been verified against the source. The source is opened for reading and keeps its rating.
int32_t AppendXmpRating(ImageObject& object, double rating, qllStream* destination, uint16_t* written,
                        uint16_t* second)
{
    if (factory() == nullptr)
        return IHL_ERR_NOT_BOUND;
    if (destination == nullptr || written == nullptr)
        return IHL_ERR_NULL_POINTER;
    if (!std::isfinite(rating))
        return IHL_ERR_BAD_ARGUMENT;
    // The object is prepared before its cached kind is used below. If this fails, the two results
    // are left unset.
    if (int32_t status = PrepareImage(&object, false); status != 0)
        return status;
    *written = 0;
    if (second != nullptr)
        *second = 0;
    const uint8_t kind = CachedKind(object);
    // Movies keep their rating in the companion, so a copy of the main stream could not carry it.
    if (IsMovieKind(kind))
        return IHL_ERR_NOT_SUPPORTED;
    // These two kinds are accepted only if the maker name check also succeeds; the other kinds go
    // on without it.
    if (kind == IHL_KIND_CAMERA_TIFF || kind == IHL_KIND_TIFF_16) {
        bool maker = false;
        if (int32_t status = MakerNameCheck(object, &maker); status != 0)
            return status;
        if (!maker)
            return IHL_ERR_NOT_SUPPORTED;
    }
    if (object.main == nullptr)
        return IHL_ERR_NO_STREAM;
    return guarded([&] {
        copyWithRating(object.main, kind, rating, destination);
        // The copy is read back from the destination. If it differs, *written stays 0 although the
        // destination already holds data, so the caller must go by the status or the flag.
        if (int32_t status = verifyCopy(object.main, kind, destination); status != 0)
            return status;
        *written = 1;
        return 0;
    });
}

}  // namespace ihl
