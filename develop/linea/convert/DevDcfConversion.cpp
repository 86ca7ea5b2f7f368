// The two cores of the DCF conversion and the dispatch in front of them.
#include <cstring>
#include <initializer_list>

#include "DevJfifHeader.h"
#include "DevCodecCalls.h"
#include "DevDcf.h"
#include "DevListCopy.h"
#include "DevRecordAccess.h"
#include "DevParseCalls.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

constexpr int32_t kErrEmptySize = kPrefix | 0x50;
constexpr int32_t kProgressStep = 7;
// Bit 1 of the record's last field: the second pair, its factor and resolution were given.
constexpr uint8_t kSecondPairGiven = 0x02;
constexpr uint8_t kPortraitBit = 0x80;
constexpr uint32_t kRewrittenThumbnailSize = 115200;
constexpr uint32_t kRewrittenImageSize = 524288;
constexpr uint32_t kProfileBlock = 4u << 20;
// At 2097151 bytes this stays below the 4194304 bytes of the block above, so collecting up to this
// limit cannot run past the allocation.
constexpr uint32_t kMostProfileBytes = 0x1FFFFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint16_t kPropColourMode = 39;
constexpr uint16_t kPropColourProfile = 40;

// Reads through s, so the caller has to rule out null first, as ConvertCore does by the order of
// its conditions.
bool HasSeekAndTell(const qllStream* s)
{
    return s->seek != nullptr && s->tell != nullptr;
}

// No count is known here, so the search is bounded only by the list's null entry.
qlRuntimeTypeProperty* FindProperty(qlRuntimeTypeProperty* const* list, uint16_t id)
{
    return FindRecord(list, UINT32_MAX, id);
}

template <class T>
bool DataValue(const qlRuntimeTypeProperty* r, uint32_t offset, T& value)
{
    return ReadData(r, offset, value);
}

template <class T>
void SetDataValue(qlRuntimeTypeProperty* r, uint32_t offset, T value)
{
    WriteData(r, offset, value);
}

// The shot size record decides when it holds both values: 4000 and 6000 mean portrait, and equal
// values do not. Without it the stored size is compared, so that size has to be filled in before
// the call.
bool IsPortrait(qlRuntimeTypeProperty* const* list, const qlBaseFullViewProperties& d)
{
    uint32_t first = 0, second = 0;
    const qlRuntimeTypeProperty* shot = FindProperty(list, kPropShotSize);
    if (shot != nullptr && DataValue(shot, 0, first) && DataValue(shot, 4, second))
        return first < second;
    return d.storedWidth < d.storedHeight;
}

// A factor of 0 counts as not given and becomes 1.9. If the list has a quality record, its code
// and this factor together determine the result; otherwise the factor is returned as it is.
float QualityFactor(qlRuntimeTypeProperty* const* list, float factor)
{
    if (factor == 0)
        factor = 1.9f;
    uint16_t code = 0;
    if (!DataValue(FindProperty(list, kPropQuality), 0, code))
        return factor;
    return DevDcfQualityFactor(code, factor);
}

// The colour space and image geometry the written file states.
void ChangeProperties(qlRuntimeTypeProperty* const* list, const qlBaseFullViewProperties& d)
{
    uint16_t mode = 0, profile = 0;
    // Both conditions must hold, mode 1 and profile 4, before the colour space is replaced. The
    // values are written into the list's own records, so the caller sees them after the
    // conversion.
    if (DataValue(FindProperty(list, kPropColourMode), 2, mode) && mode == 1 &&
        DataValue(FindProperty(list, kPropColourProfile), 20, profile) && profile == 4)
        SetDataValue<uint16_t>(FindProperty(list, kPropColorSpace), 0, 0xFFFF);
    qlRuntimeTypeProperty* geometry = FindProperty(list, kPropImageGeometry);
    SetDataValue<uint16_t>(geometry, 4, d.storedWidth);
    SetDataValue<uint16_t>(geometry, 6, d.storedHeight);
}

// Everything one conversion makes, released on every path.
struct DcfResources {
    qllStream* progress = nullptr;
    qllStream* header = nullptr;
    qllStream* thumbnailMemory = nullptr;
    qllStream* thumbnailStage = nullptr;
    qllStream* imageMemory = nullptr;
    qllStream* imageStage = nullptr;
    qlRuntimeTypeProperty* thumbnailRecord = nullptr;
    qlRuntimeTypeProperty* writerThumbnail = nullptr;
    qlExifPropBuffer exif{};
    qlApp1Info app1{};
    qlExtensionInfo extensions{};
    uint8_t* profiles = nullptr;
    bool twoPart = false;

    // Order matters: the header stage writes through progress, and the image and thumbnail stages
    // use progress and wrap the memory streams, so each stage goes before what it stands on. The
    // buffers that the header's start record points to are freed after the header.
    ~DcfResources()
    {
        qlDevDisposeDcfHeaderStage(header);
        qlDevDisposeProgressStage(imageStage);
        qlDevDisposeProgressStage(thumbnailStage);
        qlDevDisposeProgressStage(progress);
        qlDisposeMemStream(thumbnailMemory, 1);
        qlDisposeMemStream(imageMemory, 1);
        qlFreeMem(thumbnailRecord);
        qlFreeMem(writerThumbnail);
        qlFreeMem(profiles);
        // These buffers belong to the parse library and go back through its own functions, only if
        // they were filled.
        if (app1.data != nullptr)
            ParseFreeApp1(&app1);
        if (extensions.data != nullptr)
            ParseFreeExtension(&extensions);
        if (exif.data != nullptr)
            ParseFreeExifBuffer(&exif);
    }
};

// A JPEG re-written by the codec, through a progress stage sharing the conversion's reports.
int32_t Rewrite(qllStream* jpeg, uint32_t size, const char* name, DcfResources& r, qllStream*& memory,
                qllStream*& stage)
{
    // Memory and stage are references to members of r, so every early return below leaves them to
    // its destructor.
    memory = qlCreateStepMemStream(size, QLL_PROGRESS_EVERY_STEP, nullptr, name);
    if (memory == nullptr)
        return kNoMemory;
    int32_t made = 0;
    stage = qlDevCreateProgressStage(r.progress, memory, kProgressStep, &made);
    if (stage == nullptr)
        return made != 0 ? made : kNoMemory;
    // Angle 0 asks for no turn; the codec only writes the JPEG anew into the memory stream.
    // Completion is reported only if that succeeded.
    const int32_t status = CodecRotateJpeg(jpeg, stage, 0, 0);
    return status != 0 ? status : qllReportCompletion(stage);
}

// The parse library's property writer reads a new thumbnail as {32-bit length, JPEG} inside the
// record's data, while its Exif builder takes the record's data as the JPEG itself; the writer
// gets a record of its own form.
int32_t WriterThumbnail(DcfResources& r)
{
    const uint32_t length = RecordLength(r.thumbnailRecord);
    // The extra 4 bytes hold the length in front of the JPEG. A thumbnail of 8000 bytes gives a
    // record whose data is 8004 bytes long.
    auto* block = static_cast<uint8_t*>(qlAllocMem(QL_PROPERTY_HEADER_SIZE + 4 + length));
    if (block == nullptr)
        return kNoMemory;
    // Handed to r at once, so that it is released with the other resources.
    r.writerThumbnail = reinterpret_cast<qlRuntimeTypeProperty*>(block);
    SetRecordHeader(r.writerThumbnail, kPropThumbnail, length + 4);
    std::memcpy(block + QL_PROPERTY_HEADER_SIZE, &length, 4);
    std::memcpy(block + QL_PROPERTY_HEADER_SIZE + 4, RecordData(r.thumbnailRecord), length);
    return 0;
}

// The ICC profile segments of a JPEG, collected up to its scan.
int32_t CollectProfiles(qllStream* jpeg, DcfResources& r, uint32_t& collected)
{
    collected = 0;
    if (jpeg == nullptr)
        return kBadArgument;
    qlDevAppSegment segment{};
    // The walk ends at the scan or at the first status other than 0. A stream that runs out before
    // a scan marker therefore fails, and does not count as a JPEG without profiles. Each continue
    // still moves on to segment.next.
    for (uint32_t offset = 0;; offset = segment.next) {
        if (int32_t status = qlDevReadAppSegment(jpeg, offset, &segment); status != 0)
            return status;
        if (segment.marker == kStartOfScan)
            return 0;
        if (segment.segmentClass != kSegmentIcc)
            continue;
        const uint32_t total = segment.next - segment.start;
        // A segment that would exceed the limit is left out, but the walk goes on and a smaller
        // one may still fit. With 2000000 bytes collected, one of 65000 is taken and a second of
        // 65000 is not. The sum is made in 64 bits so that it cannot wrap.
        if (uint64_t{collected} + total > kMostProfileBytes)
            continue;
        // Allocated at the first profile segment only, so a JPEG without profiles leaves a null
        // pointer and a count of 0.
        if (r.profiles == nullptr && (r.profiles = static_cast<uint8_t*>(qlAllocMem(kProfileBlock))) == nullptr)
            return kNoMemory;
        int32_t status = StreamOpen(jpeg, QLL_OPEN_READ);
        if (status == 0 && (status = StreamSeek(jpeg, QLL_SEEK_START, static_cast<int32_t>(segment.start))) == 0)
            status = StreamReadFull(jpeg, r.profiles + collected, total);
        StreamClose(jpeg);
        if (status != 0)
            return status;
        collected += total;
    }
}

// Step 11 and 12: the Exif data, and what the header stage writes of it.
int32_t MakeExif(const DcfRequest& q, qlBaseFullViewProperties& copy, ListCopy& list, bool withProfiles,
                 DcfResources& r, DcfHeaderStart& start)
{
    int32_t status = 0;
    // The two switches choose among four sources: writer and mode give an APP1 plus extensions,
    // the writer alone replaces data in the source file's Exif, the mode alone builds from the
    // picture and shooting records, and neither builds from the picture with an empty shooting
    // record.
    if (q.propertyWriter != 0) {
        if (q.exifMode != 0) {
            status = ParseExifJpegImageProperty(q.sourceFile, &copy, list.Get(), &r.app1, &r.extensions);
            if (status != 0)
                return status;
            // The segment's 16-bit length counts itself and the Exif data.
            if (r.app1.length < 4 || r.app1.length - 2 > 0xFFFF)
                return kErrBadValue;
            // Part one already includes its marker, so wrapPartOne stays false. The check above
            // subtracts the marker's 2 bytes: a part of 65537 bytes has a segment length of 65535,
            // the most that 16 bits hold.
            start.twoPart = 1;
            start.partOne = r.app1.data;
            start.partOneLength = r.app1.length;
            start.partTwo = r.extensions.data;
            start.partTwoLength = r.extensions.length;
            r.twoPart = true;
            return 0;
        }
        status = ParseExifWithReplace(q.sourceFile, &copy, list.Get(), &r.exif);
    } else if (q.exifMode != 0) {
        status = ParseExifBufferEx(&copy, q.picture, q.shooting, list.Get(), &r.exif);
    } else {
        qlBasePictureProperties noPicture{};
        qlBaseShootingProperties empty{-1.0f, 100.0f, 100.0f, -1.0f, -1, 0xFF, 0};
        status = ParseExifBuffer(&copy, q.picture != nullptr ? q.picture : &noPicture, &empty, list.Get(), &r.exif);
    }
    if (status != 0)
        return status;
    // The TIFF has to start at or after the block's start, or the subtraction below would give a
    // huge size.
    if (r.exif.data == nullptr || r.exif.tiff == nullptr || r.exif.tiff < r.exif.data)
        return kErrBadValue;
    // The block is the identifier and the TIFF; it must fit one APP1 segment.
    const uint64_t size = uint64_t(r.exif.tiff - r.exif.data) + r.exif.tiffLength;
    // The segment length counts its own 2 bytes, so 65535 less 2 is the most that fits. A 6-byte
    // identifier and 1000 bytes of TIFF make a size of 1006 and a length of 1008.
    if (size > 65533)
        return kErrBadValue;
    if (withProfiles && q.exifMode != 0) {
        uint32_t collected = 0;
        if ((status = CollectProfiles(q.profileJpeg, r, collected)) != 0)
            return status;
        start.twoPart = 1;
        // Unlike the writer's APP1, this block is bare Exif data, so the header stage has to add
        // marker and length. The profile segments follow as part two.
        start.wrapPartOne = true;
        start.partOne = r.exif.data;
        start.partOneLength = static_cast<uint32_t>(size);
        start.partTwo = r.profiles;
        start.partTwoLength = collected;
        return 0;
    }
    // The length goes into the process-wide start, not into the start record, so it has to hold
    // this conversion's value when the header stage makes its first write.
    qlDevSetApp1Length(static_cast<uint16_t>(size + 2));
    start.exif = r.exif.data;
    start.exifLength = static_cast<uint16_t>(size);
    return 0;
}

int32_t ConvertCore(const DcfRequest& q, bool withProfiles)
{
    if (q.image == nullptr || q.output == nullptr || q.description == nullptr || !HasSeekAndTell(q.image) ||
        !HasSeekAndTell(q.output) || q.image->read == nullptr || q.output->write == nullptr ||
        (q.thumbnail != nullptr && (!HasSeekAndTell(q.thumbnail) || q.thumbnail->read == nullptr)))
        return kBadArgument;
    // Read-write, so that a conversion that fails leaves the output as it was.
    int32_t status = StreamOpen(q.output, QLL_OPEN_READ_WRITE);
    if (status != 0)
        return status;
    // The open was only a test that the output can be written, so it is closed again at once.
    StreamClose(q.output);

    qlBaseFullViewProperties copy = *q.description;
    const uint8_t imageKind = copy.view.imageKind;
    qlBaseFullViewProperties jpegSize{};
    // The decoder is opened only to learn the JPEG's real size, before any rewriting, and no rows
    // are read. The size is used further down, once the thumbnail is done.
    if (IsJpeg(imageKind)) {
        uintptr_t decoder = 0;
        if ((status = CodecOpen(q.image, kCodecDecoder, &jpegSize, &decoder)) != 0)
            return status;
        CodecClose(decoder);
    }
    DcfResources r;
    // The root of the progress reports: the stages made in Rewrite take it as their parent, and
    // the header stage writes the file through it.
    if ((r.progress = qlDevCreateProgressStage(nullptr, q.output, kProgressStep, &status)) == nullptr)
        return status != 0 ? status : kNoMemory;
    // Without a second pair the stored fields take the view's values, so the code below can rely
    // on the stored size alone.
    if ((copy.rawLayout & kSecondPairGiven) == 0) {
        copy.storedWidth = copy.view.width;
        copy.storedHeight = copy.view.height;
        copy.storedAspectRatio = copy.view.aspectRatio;
        copy.storedXResolution = copy.view.xResolution;
        copy.storedYResolution = copy.view.yResolution;
    }
    if ((status = StreamOpen(q.image, QLL_OPEN_READ)) != 0)
        return status;
    StreamClose(q.image);
    // The thumbnail record is appended to this copy, which leaves the caller's array at its
    // length.
    ListCopy list;
    if ((status = list.Make(q.list, 2)) != 0)
        return status;
    uint8_t thumbnailKind = q.thumbnailKind;
    // Orientation travels in the top bit of the kind: kind 2 becomes 0x82, and the mask 0x0F below
    // gives 2 again.
    if (IsPortrait(q.list, copy))
        thumbnailKind |= kPortraitBit;

    qllStream* thumbnail = q.thumbnail;
    qllStream* image = q.image;
    // Only without the property writer are JPEG sources rewritten by the codec. Later steps then
    // read the memory streams in place of the caller's streams.
    if (q.propertyWriter == 0) {
        if (thumbnail != nullptr && IsJpeg(thumbnailKind & 0x0F)) {
            if ((status = Rewrite(thumbnail, kRewrittenThumbnailSize, "RotThumbStrm", r, r.thumbnailMemory,
                                  r.thumbnailStage)) != 0)
                return status;
            thumbnail = r.thumbnailMemory;
        }
        if (IsJpeg(imageKind)) {
            if ((status = Rewrite(image, kRewrittenImageSize, "RotFullStrm", r, r.imageMemory, r.imageStage)) != 0)
                return status;
            image = r.imageMemory;
        }
    }
    if (thumbnail != nullptr) {
        if ((status = qlDevMakeDcfThumbnail(thumbnail, thumbnailKind, &r.thumbnailRecord, q.landscape)) != 0)
            return status;
    }
    ChangeProperties(q.list, copy);
    if (r.thumbnailRecord != nullptr) {
        if (q.propertyWriter != 0 && (status = WriterThumbnail(r)) != 0)
            return status;
        // The writer's form is used if it was made, because the two readers of this record expect
        // different layouts.
        list.Append(r.writerThumbnail != nullptr ? r.writerThumbnail : r.thumbnailRecord);
    }

    // The Exif data states the size of the JPEG that is written, which a lossless turn may have
    // trimmed to whole blocks, so the JPEG's own size is taken before the Exif data is made.
    if (IsJpeg(imageKind)) {
        copy.view.width = copy.storedWidth = jpegSize.view.width;
        copy.view.height = copy.storedHeight = jpegSize.view.height;
    }
    DcfHeaderStart start;
    if ((status = MakeExif(q, copy, list, withProfiles, r, start)) != 0)
        return status;
    // Comes after MakeExif, which fills the start record that this stage writes from.
    if ((r.header = qlDevCreateDcfHeaderStage(r.progress, start, &status)) == nullptr)
        return status != 0 ? status : kNoMemory;

    // From here the copy describes the JPEG to encode. It is changed only now because the Exif
    // data was made with the source's kind, and the local imageKind keeps that kind for the
    // branches below.
    copy.view.imageKind = 2;
    copy.fileBitsPerPixel = QualityFactor(q.list, copy.fileBitsPerPixel);
    // Rows of kind 4 are encoded through the header stage. A source that is already a JPEG is
    // copied behind the header without being encoded here, and any other kind is refused before
    // image data is sent to the stage.
    if (imageKind == 4) {
        status = CodecEncodeView(image, &copy, r.header);
        return status != 0 ? status : qllReportCompletion(r.header);
    }
    if (IsJpeg(imageKind))
        return qlDevCopyJpegBody(image, r.header);
    return kNotSupported;
}

}  // namespace

int32_t qlDevConvertToDCF(const DcfRequest& request)
{
    return ConvertCore(request, false);
}

int32_t qlDevConvertToDCFWithProfile(const DcfRequest& request)
{
    DcfRequest plain = request;
    // Clearing the writer in a copy of the request keeps MakeExif out of its writer branches, so
    // the profile branch can be reached. It also means JPEG sources are rewritten first.
    plain.propertyWriter = 0;
    return ConvertCore(plain, true);
}

int32_t qlDevConvertToDCFDispatch(DcfRequest request, DcfCore core)
{
    if (request.description == nullptr)
        return kBadArgument;
    // The request is a copy, but the description is still the caller's record, so the defaults
    // filled in below remain there after the call.
    qlBaseFullViewProperties& d = *request.description;
    if (d.view.width == 0 || d.view.height == 0)
        return kErrEmptySize;
    if (d.view.isColour == 0)
        d.view.isColour = 1;
    if (d.storedAspectRatio == 0)
        d.storedAspectRatio = 1.0f;
    if (d.view.bitsPerPixel == 0)
        d.view.bitsPerPixel = 24;
    if (d.view.bitsPerSample == 0)
        d.view.bitsPerSample = 8;
    // Each resolution is completed by itself: 0 and 300 become 180 and 300.
    for (uint16_t* r : {&d.view.xResolution, &d.view.yResolution}) {
        if (*r == 0)
            *r = 180;
    }
    return core == DcfCore::WithProfiles ? qlDevConvertToDCFWithProfile(request) : qlDevConvertToDCF(request);
}

}  // namespace devlib
