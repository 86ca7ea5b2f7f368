/*
 * Turns pixel streams into image files that carry a source image's camera properties, and rotates
 * or recodes images, through functions looked up in the libraries of a Line. Convert works in
 * stages: ReadConversionSource parses the source, the caller's records are merged in,
 * BuildFinalList makes the list to write, and callByKind picks the writer. ReadConversionSource,
 * WriteExifTiff, WriteJfif and PrepareConversionRecords also serve the extended conversion, so a
 * change to them reaches both. RotateImage turns bitmaps, pixels and JPEGs with one library call,
 * but has rotateTiff decode a TIFF and write it anew. A function that SlotOf does not find ends
 * the call with IHL_ERR_NOT_BOUND.
 */
#include "ihlConvert.h"

#include <cstring>
#include <ctime>

#include "ihlCameraLine.h"
#include "ihlDevelop.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"
#include "ihlObjects.h"
#include "ihlProperties.h"
#include "ihlRecordList.h"
#include "ihlRotationTest.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

constexpr uint32_t kPropertyStreamSize = 20480;
constexpr uint32_t kRotationStreamSize = 0x80000;
// Upper bound for the records of one TIFF being rotated; the pointer array in rotateTiff has one
// entry more, for the null that ends it.
constexpr size_t kRotationListCapacity = 300;
constexpr uint16_t kSamplingId = 9;
constexpr uint8_t kPixelKind = IHL_KIND_PIXELS;
// Stream sizes are passed as uint32_t, so a larger pixel buffer cannot be asked for.
constexpr uint64_t kLargestStream = 0xFFFFFFFFu;

// The conversion takes the thumbnail's pixel stream as a word, which each line reads its own way.
uintptr_t thumbnailWord(qllStream* thumbnail)
{
    return reinterpret_cast<uintptr_t>(thumbnail);
}

bool hasRecord(const std::vector<qlRuntimeTypeProperty*>& records, uint16_t id)
{
    for (const qlRuntimeTypeProperty* record : records) {
        if (record->id == id)
            return true;
    }
    return false;
}

// Picks the writer for outputKind. It expects records that have been through
// PrepareConversionRecords and a list made by BuildFinalList; Convert does both just before the
// call.
int32_t callByKind(ImageObject* object, Line line, uint8_t outputKind, qllStream* mainPixels,
                   qllStream* thumbnailPixels, const ThumbnailSize& thumbnail, ParseRecords& records,
                   RecordList& final, qllStream* output)
{
    // Without a source image the writers get a raw object of 0 and a flag of 0.
    const uintptr_t raw = object != nullptr ? object->rawObject : 0;
    const uint32_t flag = object != nullptr ? 1 : 0;
    switch (outputKind) {
    case IHL_KIND_CAMERA_JPEG: {
        auto convert = SlotOf<DevelopConvertToDCFFn>(line, kSlotDevelopConvertToDCFForYB);
        if (convert == nullptr)
            return IHL_ERR_NOT_BOUND;
        // The thumbnail's size is no argument of this call. When the caller names a size but gives
        // no size record, Convert adds one to the list that the final list is built from.
        return convert(raw, mainPixels, thumbnailPixels, kPixelKind, 0, 0, 0, 0, &records.fullView, &records.picture,
                       &records.shooting, final.Terminated(), output, flag, object != nullptr ? object->main : nullptr);
    }
    case IHL_KIND_TIFF:
    case IHL_KIND_CAMERA_TIFF:
        // A camera TIFF is written under the plain TIFF kind, so both cases make the same call;
        // ConvertEx hands its output kind on unchanged.
        return WriteExifTiff(line, raw, IHL_KIND_TIFF, mainPixels, thumbnailPixels, thumbnail, records, final, flag,
                             output);
    case IHL_KIND_TIFF_16:
        return WriteExifTiff(line, raw, IHL_KIND_TIFF_16, mainPixels, thumbnailPixels, thumbnail, records, final,
                             flag, output);
    case IHL_KIND_JPEG:
        return WriteJfif(mainPixels, records, final, output);
    default:
        // Convert has already refused the other kinds, so this only completes the switch.
        return IHL_ERR_NOT_SUPPORTED;
    }
}

// Reads one or two 32-bit values, at byte offsets 0 and 4 of the property's data. A null second
// asks for the first value alone, and on failure neither output is written.
int32_t readU32Pair(ImageObject& object, uint16_t id, uint32_t* first, uint32_t* second)
{
    PropertyAnswer answer;
    if (int32_t status = ReadProperty(object, id, answer); status != 0)
        return status;
    *first = answer.U32(0);
    if (second != nullptr)
        *second = answer.U32(4);
    return 0;
}

// Decodes the TIFF, turns its pixels and thumbnail and writes a new Exif TIFF.
int32_t rotateTiff(qllStream* source, uint8_t kind, int16_t code, qllStream* destination)
{
    ImageObject* object = nullptr;
    if (int32_t status = CreateObject(source, nullptr, &object); status != 0)
        return status;
    // Covers the many early returns below. It is declared before the streams, and locals are
    // destroyed in reverse order, so the streams go first and the object last.
    struct Disposer {
        ImageObject* o;
        ~Disposer() { DisposeObject(o); }
    } disposer{object};

    uint32_t width = 0, height = 0, model = 0;
    if (int32_t status = readU32Pair(*object, IHL_PROP_IMAGE_SIZE, &width, &height); status != 0)
        return status;
    if (int32_t status = readU32Pair(*object, IHL_PROP_MODEL_ID, &model, nullptr); status != 0)
        return status;
    // Only the 16-bit TIFF is decoded to 16-bit pixels. Develop refuses to mix sample depths, so
    // this choice has to match the kind of the source.
    const uint8_t pixelKind = kind == IHL_KIND_TIFF_16 ? IHL_KIND_PIXELS_16 : IHL_KIND_PIXELS;
    // Three samples a pixel, of one or two bytes: 6000 by 4000 pixels take 72,000,000 bytes, or
    // 144,000,000 with 16-bit samples. The uint64_t keeps the product from wrapping before it is
    // checked against the limit.
    const uint64_t imageBytes = uint64_t{width} * height * (pixelKind == IHL_KIND_PIXELS_16 ? 6 : 3);
    if (imageBytes == 0 || imageBytes > kLargestStream)
        return IHL_ERR_BAD_ARGUMENT;

    PrivateStream thumbnail, thumbnailTurned, image, imageTurned;
    if (int32_t status = thumbnail.Create(57600, 0x20000); status != 0)
        return status;
    qlDevT_Dimension dimension{};
    int32_t status = Develop(*object, IHL_DEVELOP_THUMBNAIL_OF_TIFF, IHL_KIND_PIXELS, &dimension, thumbnail.get());
    // IHL_ERR_NOT_SUPPORTED is taken to mean that there is no thumbnail to turn, and the rotation
    // goes on without one. Other errors end it.
    const bool hasThumbnail = status == 0;
    if (status != 0 && status != IHL_ERR_NOT_SUPPORTED)
        return status;
    // The limit check above makes this narrowing lossless.
    const auto size32 = static_cast<uint32_t>(imageBytes);
    if ((status = image.Create(size32, 0x100000)) != 0 || (status = imageTurned.Create(size32, 0x100000)) != 0)
        return status;
    if ((status = Develop(*object, IHL_DEVELOP_FULL, pixelKind, nullptr, image.get())) != 0)
        return status;
    // Pixels are turned by the first line's library whatever camera the file comes from; only the
    // properties and the TIFF writer below depend on the object's line.
    auto rotate = SlotOf<DevelopRotateImageFn>(Line::First, kSlotDevelopRotateImage);
    if (rotate == nullptr)
        return IHL_ERR_NOT_BOUND;
    int32_t pixelSize[2] = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    if ((status = rotate(image.get(), pixelKind, code, pixelSize, imageTurned.get())) != 0)
        return status;
    if (hasThumbnail) {
        if ((status = thumbnailTurned.Create(57600, 0x20000)) != 0)
            return status;
        // Develop filled dimension with the thumbnail's size before turning, which is the size the
        // rotation needs as its input.
        int32_t thumbnailSize[2] = {dimension.width, dimension.height};
        if ((status = rotate(thumbnail.get(), IHL_KIND_PIXELS, code, thumbnailSize, thumbnailTurned.get())) != 0)
            return status;
    }

    ParseRecords records{};
    // The records in list point into these streams. They are declared before list and so outlive
    // it, and they must stay unchanged until convert has read the records.
    PrivateStream streams[3];
    PropertyStreams used;
    for (int i = 0; i < 3; ++i) {
        if ((status = streams[i].Create(kRotationStreamSize, kRotationStreamSize)) != 0)
            return status;
        used.stream[i] = streams[i].get();
    }
    // One parse fills both outputs: the fixed structures in records and the property runs in the
    // three streams, which SplitStreams then breaks into single records.
    if ((status = ParseDriver(*object, records.Targets(), used, ValueMode::Internal)) != 0)
        return status;
    RecordList list(kRotationListCapacity);
    if ((status = SplitStreams(used.stream, 3, list)) != 0)
        return status;
    const Line line = LineOf(*object);
    auto rotateProperties = SlotOf<DevelopRotatePropertiesFn>(line, kSlotDevelopRotatePropertiesWithRttArray);
    auto convert = SlotOf<qlDevConvertToExifTiffeX2Fn*>(line, kSlotDevelopConvertToExifTiffeX2);
    if (rotateProperties == nullptr || convert == nullptr)
        return IHL_ERR_NOT_BOUND;
    // The turned properties get a stream of their own to work in. This one is a plain pointer with
    // no guard, so no return may be put between here and its disposal.
    qllStream* work = ihl_CreateMemStream(kRotationStreamSize, kRotationStreamSize, QLL_PROGRESS_NONE, nullptr, 0,
                                          nullptr);
    if (work == nullptr)
        return IHL_ERR_NO_MEMORY;
    std::vector<qlRuntimeTypeProperty*> array = list.Records();
    // The writer gets no count, so the array must end in a null entry. With 40 records, entries 0
    // to 39 are filled and 40 to 300 are null, which leaves rotateProperties room to add some.
    array.resize(kRotationListCapacity + 1, nullptr);
    uint32_t count = static_cast<uint32_t>(list.Records().size());
    status = rotateProperties(&records.fullView, &count, array.data(), code, work);
    if (status == 0) {
        // Codes 1 and 3 keep the thumbnail's sides and the others swap them: a thumbnail of 160 by
        // 120 is described as 120 by 160 after a code other than these two. Without a thumbnail
        // both sides are normally still 0.
        const bool upright = code == 1 || code == 3;
        const int32_t w = upright ? dimension.width : dimension.height;
        const int32_t h = upright ? dimension.height : dimension.width;
        status = convert(0, imageTurned.get(), kind, thumbnailWord(hasThumbnail ? thumbnailTurned.get() : nullptr),
                         kPixelKind, static_cast<uint16_t>(w), static_cast<uint16_t>(h), &records.fullView,
                         &records.picture, &records.shooting, array.data(), destination, 1);
    }
    // Disposed only now, after convert has read the array, and whether or not the rotation
    // succeeded.
    ihl_DisposeMemStream(work, 1);
    return status;
}

}  // namespace

// Fills source for either conversion. A null object is allowed: the records then keep their empty
// state, the line stays the first one and the property streams have nothing in them.
int32_t ReadConversionSource(ImageObject* object, ConversionSource& source, ParseRules rules)
{
    ParseRecords& records = source.records;
    // Clearing comes first, because the two calls after it put their own empty values into the
    // picture and shooting records, and the memset would wipe them out.
    std::memset(&records, 0, sizeof records);
    SetEmptyPicture(&records.picture);
    SetEmptyShooting(&records.shooting);
    PropertyStreams used;
    for (int i = 0; i < 3; ++i) {
        if (int32_t status = source.streams[i].Create(kPropertyStreamSize, kPropertyStreamSize); status != 0)
            return status;
        // used only borrows the streams. They belong to source, since source.list goes on pointing
        // into them after this function returns.
        used.stream[i] = source.streams[i].get();
    }
    if (object != nullptr) {
        if (int32_t status = ParseDriver(*object, records.Targets(), used, ValueMode::Internal, rules); status != 0)
            return status;
        // The parse left the object's cache filled; this only makes the RAW object of a RAW file.
        if (int32_t status = PrepareImage(object, true); status != 0)
            return status;
        source.line = LineOf(*object);
    }
    // Runs without a source image too, so the caller has a list to add its own records to either
    // way.
    return SplitStreams(used.stream, 3, source.list);
}

int32_t WriteExifTiff(Line line, uintptr_t raw, uint8_t kind, qllStream* mainPixels, qllStream* thumbnailPixels,
                      const ThumbnailSize& thumbnail, ParseRecords& records, RecordList& list, uint32_t flag,
                      qllStream* output)
{
    auto convert = SlotOf<qlDevConvertToExifTiffeX2Fn*>(line, kSlotDevelopConvertToExifTiffeX2);
    if (convert == nullptr)
        return IHL_ERR_NOT_BOUND;
    // A reference and not a copy: for 16-bit output the caller's records are changed as well. The
    // 48 bits a pixel are three samples of 16.
    qlBaseFullViewProperties& fullView = records.fullView;
    if (kind == IHL_KIND_TIFF_16) {
        fullView.view.imageKind = IHL_KIND_PIXELS_16;
        fullView.view.bitsPerSample = 16;
        fullView.view.bitsPerPixel = 48;
    }
    // The thumbnail is declared as 24-bit pixels even when the main image has 16-bit samples. Its
    // sides are cut to 16 bits, so they must not exceed 65535.
    return convert(raw, mainPixels, kind, thumbnailWord(thumbnailPixels), kPixelKind,
                   static_cast<uint16_t>(thumbnail.width), static_cast<uint16_t>(thumbnail.height), &fullView,
                   &records.picture, &records.shooting, list.Terminated(), output, static_cast<uint16_t>(flag));
}

// Takes only the size, the resolution and the sampling from the source; no other property is
// handed to the encoder.
int32_t WriteJfif(qllStream* mainPixels, const ParseRecords& records, const RecordList& list, qllStream* output)
{
    auto encode = SlotOf<qlDevEncodeJFIFFn*>(Line::First, kSlotDevelopEncodeJFIF);
    if (encode == nullptr)
        return IHL_ERR_NOT_BOUND;
    const qlBaseFullViewProperties& fullView = records.fullView;
    return encode(mainPixels, fullView.view.width, fullView.view.height, 1, fullView.storedXResolution,
                  fullView.storedYResolution, static_cast<int16_t>(SamplingOf(list)), output);
}

bool IsTiffKind(uint8_t kind)
{
    return kind == IHL_KIND_TIFF || kind == IHL_KIND_CAMERA_TIFF || kind == IHL_KIND_TIFF_16;
}

// Must run before WriteExifTiff, which replaces the image kind set here when the output is a
// 16-bit TIFF. In the other order the writer would be told of 24-bit pixels.
void PrepareConversionRecords(ParseRecords& records)
{
    if (records.picture.shootingTime == 0)
        records.picture.shootingTime = static_cast<int32_t>(std::time(nullptr));
    records.fullView.view.imageKind = IHL_KIND_PIXELS;
}

int32_t Convert(ImageObject* object, qllStream* mainPixels, qllStream* thumbnailPixels, int32_t thumbnailWidth,
                int32_t thumbnailHeight, uint8_t outputKind, const uint8_t* properties, const uint16_t* leaveOut,
                qllStream* output)
{
    if (output == nullptr)
        return IHL_ERR_NULL_POINTER;
    // Made once and used twice: for the check of what the caller must supply, and for the merge
    // further down.
    const std::vector<qlRuntimeTypeProperty*> given = RunRecords(properties);
    if (object == nullptr) {
        // With no source image there is nothing to take the size from, so the caller must give it
        // as a record. A plain JPEG also needs the sampling record, which WriteJfif looks up in
        // the list.
        if (properties == nullptr || !hasRecord(given, IHL_PROP_IMAGE_SIZE) ||
            (outputKind == IHL_KIND_JPEG && !hasRecord(given, kSamplingId)))
            return IHL_ERR_BAD_ARGUMENT;
    }
    // Checked before the source is parsed, so an unknown kind fails without touching the object.
    if (outputKind != IHL_KIND_JPEG && outputKind != IHL_KIND_TIFF && outputKind != IHL_KIND_CAMERA_JPEG &&
        outputKind != IHL_KIND_CAMERA_TIFF && outputKind != IHL_KIND_TIFF_16)
        return IHL_ERR_NOT_SUPPORTED;

    ConversionSource source;
    if (int32_t status = ReadConversionSource(object, source, ParseRules::Standard); status != 0)
        return status;
    ParseRecords& records = source.records;
    RecordList& list = source.list;
    const Line line = source.line;

    ThumbnailSize thumbnail{thumbnailWidth, thumbnailHeight};
    bool givenThumbnailSize = false;
    for (qlRuntimeTypeProperty* record : given) {
        if (record->id == IHL_PROP_THUMBNAIL_SIZE)
            givenThumbnailSize = true;
        // MergeGivenRecord answers IHL_ERR_NOT_FOUND for a record it has no place for, and only
        // then is the record appended. It also gets thumbnail, so the size passed on to the writer
        // is the one left after this loop.
        if (MergeGivenRecord(record, records, list, thumbnail) == IHL_ERR_NOT_FOUND) {
            if (int32_t status = list.Append(record); status != 0)
                return status;
        }
    }
    // A size passed as arguments becomes a record only if the caller gave none, so the list does
    // not get two. One side is enough: 160 and 0 give a record holding 160 and 0.
    if (!givenThumbnailSize && (thumbnailWidth != 0 || thumbnailHeight != 0)) {
        const uint32_t size[2] = {thumbnailWidth != 0 ? static_cast<uint32_t>(thumbnailWidth) : 0u,
                                  static_cast<uint32_t>(thumbnailHeight)};
        // size ends with this block, hence AppendCopy where the loop above could use Append.
        if (int32_t status = list.AppendCopy(IHL_PROP_THUMBNAIL_SIZE, size, sizeof size); status != 0)
            return status;
    }
    RecordList final(kConversionListCapacity);
    // The given records are already in list here, so leaveOut is applied to them too. ConvertEx
    // builds its final list first and merges afterwards.
    BuildFinalList(list, leaveOut, SIZE_MAX, IsTiffKind(outputKind), false, final);
    PrepareConversionRecords(records);
    return callByKind(object, line, outputKind, mainPixels, thumbnailPixels, thumbnail, records, final, output);
}

// Turns an image of any kind handled here by the library's rotation code. Bitmaps and plain pixels
// go straight to the library; JPEG and TIFF must first pass the rotation test, which also tells
// the line.
int32_t RotateImage(qllStream* source, uint8_t kind, int16_t code, qllStream* destination)
{
    if (source == nullptr || destination == nullptr)
        return IHL_ERR_NULL_POINTER;
    if (kind == IHL_KIND_BMP || kind == IHL_KIND_BMP_TOP_DOWN) {
        auto rotate = SlotOf<DevelopRotateBMPFn>(Line::First, kSlotDevelopRotateBMP);
        return rotate != nullptr ? rotate(source, destination, code) : IHL_ERR_NOT_BOUND;
    }
    if (kind == IHL_KIND_PIXELS || kind == IHL_KIND_PIXELS_16) {
        auto rotate = SlotOf<DevelopRotateImageFn>(Line::First, kSlotDevelopRotateImage);
        int32_t size[2] = {0, 0};
        return rotate != nullptr ? rotate(source, kind, code, size, destination) : IHL_ERR_NOT_BOUND;
    }
    Line line = Line::First;
    if (!PassesRotationTest(source, &line))
        return IHL_ERR_NOT_SUPPORTED;
    if (kind == IHL_KIND_JPEG || kind == IHL_KIND_CAMERA_JPEG) {
        auto rotate = SlotOf<qlDevRotateJPEGFn*>(line, kSlotDevelopRotateJPEG);
        // The second line's library may lack this function, and the first line's then does the
        // work. No such fallback exists for the first line.
        if (line == Line::Second && rotate == nullptr)
            rotate = SlotOf<qlDevRotateJPEGFn*>(Line::First, kSlotDevelopRotateJPEG);
        return rotate != nullptr ? rotate(source, code, destination) : IHL_ERR_NOT_BOUND;
    }
    // The line found by the test is not passed on: rotateTiff creates its own object and asks that
    // for the line.
    if (kind == IHL_KIND_TIFF || kind == IHL_KIND_CAMERA_TIFF || kind == IHL_KIND_TIFF_16)
        return rotateTiff(source, kind, code, destination);
    return IHL_ERR_NOT_SUPPORTED;
}

// Encodes 24-bit pixels without any camera properties. size holds width and height, and each must
// fit in 16 bits.
int32_t EncodeView(qllStream* pixels, uint8_t outputKind, const int32_t* size, qllStream* output)
{
    if (pixels == nullptr || output == nullptr || size == nullptr)
        return IHL_ERR_NULL_POINTER;
    auto encode = SlotOf<CodecEncodeViewExFn>(Line::First, kSlotCodecEncodeViewEx);
    if (encode == nullptr)
        return IHL_ERR_NOT_BOUND;
    qlBaseFullViewProperties d{};
    d.view.imageKind = outputKind;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = d.storedWidth = static_cast<uint16_t>(size[0]);
    d.view.height = d.storedHeight = static_cast<uint16_t>(size[1]);
    d.view.xResolution = d.view.yResolution = d.storedXResolution = d.storedYResolution = 180;
    d.view.aspectRatio = 1.0f;
    // The description speaks of the file to be written, so the kind of the incoming pixels goes in
    // separately.
    return encode(pixels, &d, output, &kPixelKind);
}

// Decodes to 24-bit pixels only; another kind gets the same status as a missing stream.
int32_t DecodeView(qllStream* jpeg, uint8_t kind, qlDevT_Dimension* dimension, qllStream* pixels)
{
    if (kind != IHL_KIND_PIXELS || jpeg == nullptr || pixels == nullptr)
        return IHL_ERR_NULL_POINTER;
    auto decode = SlotOf<CodecDecodeViewFn>(Line::First, kSlotCodecDecodeView);
    if (decode == nullptr)
        return IHL_ERR_NOT_BOUND;
    qlBaseFullViewProperties description{};
    if (int32_t status = DescribeWithCodec(jpeg, description); status != 0)
        return status;
    // The description is read before decoding so that 16-bit samples are refused while the output
    // is still untouched.
    if (description.view.bitsPerSample == 16)
        return IHL_ERR_NOT_SUPPORTED;
    if (int32_t status = decode(jpeg, pixels, 0, 0, 0); status != 0)
        return status;
    // Written only after a successful decode. right and bottom are the last column and row, so a
    // width of 160 gives 159; left, top and scale keep what the caller had in them.
    if (dimension != nullptr) {
        dimension->width = description.view.width;
        dimension->height = description.view.height;
        dimension->right = dimension->width - 1;
        dimension->bottom = dimension->height - 1;
    }
    return 0;
}

// Encodes with a quality chosen by the caller, where EncodeView takes none. ConvertEx uses it for
// the thumbnail it embeds.
int32_t EncodePlainJpeg(qllStream* pixels, int32_t width, int32_t height, int32_t quality, qllStream* jpeg)
{
    if (pixels == nullptr || jpeg == nullptr)
        return IHL_ERR_NULL_POINTER;
    auto encode = SlotOf<CodecEncodeViewWithQFn>(Line::First, kSlotCodecEncodeViewWithQ);
    if (encode == nullptr)
        return IHL_ERR_NOT_BOUND;
    qlBaseFullViewProperties d{};
    d.view.imageKind = IHL_KIND_JPEG;
    d.view.isColour = 1;
    d.view.width = static_cast<uint16_t>(width);
    d.view.height = static_cast<uint16_t>(height);
    return encode(pixels, &d, jpeg, quality);
}

}  // namespace ihl
