// The parse driver. A first parse fills the object's cache; later parses only read the file
// again into the caller's records and streams.
#include "ihlParse.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlParseSteps.h"
#include "ihlPropertyRecord.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

// Process-wide, not kept per object: a completed parse overwrites the slot of its rules, whichever
// image it was for, and a slot reads 0 until then.
int32_t gRememberedModelId[2] = {0, 0};  // the standard parse's and the conversion's

// Returns a reference so that finishParse can write and RememberedModelId can read through the
// same choice of slot.
int32_t& rememberedModelId(ParseRules rules)
{
    return gRememberedModelId[rules == ParseRules::Standard ? 0 : 1];
}

constexpr uint32_t kPropertyStreamSize = 20480;
constexpr uint32_t kThumbnailStreamSize = 57600;
constexpr uint32_t kStreamGrowth = 20480;
constexpr int32_t kThumbnailCopyStep = 10240;

// The cached size is two 32-bit values, width at byte 0 and height at byte 4, in the order
// fillCache passes them for IHL_PROP_IMAGE_SIZE.
uint32_t cachedWidth(const ImageObject& object)
{
    return LoadValue<uint32_t>(object.size.data);
}

uint32_t cachedHeight(const ImageObject& object)
{
    return LoadValue<uint32_t>(object.size.data + 4);
}

// The record fields take 16 bits, so a larger cached value keeps only its low half: 70000 would be
// stored as 4464.
void setSizes(qlBaseFullViewProperties* fullView, uint32_t width, uint32_t height)
{
    fullView->view.width = static_cast<uint16_t>(width);
    fullView->view.height = static_cast<uint16_t>(height);
    fullView->storedWidth = static_cast<uint16_t>(width);
    fullView->storedHeight = static_cast<uint16_t>(height);
}

// What a parse answers for an image known only by its header.
void fillHeaderOnly(const ImageObject& object, const ParseTargets& records)
{
    // Null targets are skipped because parseAgain passes the caller's records as they are. The
    // kind and size come from the object, so both must be cached before this runs.
    if (records.fullView != nullptr) {
        std::memset(records.fullView, 0, sizeof *records.fullView);
        records.fullView->view.imageKind = CachedKind(object);
        setSizes(records.fullView, cachedWidth(object), cachedHeight(object));
    }
    if (records.view != nullptr)
        std::memset(records.view, 0, sizeof *records.view);
    if (records.movie != nullptr)
        std::memset(records.movie, 0, sizeof *records.movie);
    SetEmptyPicture(records.picture);
    SetEmptyShooting(records.shooting);
}

// Runs after first and later parses alike, so that a caller sees the same kind as the cache.
void fixSixteenBits(qlBaseFullViewProperties* fullView)
{
    if (fullView != nullptr && fullView->view.imageKind == IHL_KIND_CAMERA_TIFF && fullView->view.bitsPerSample == 16)
        fullView->view.imageKind = IHL_KIND_TIFF_16;
}

// A movie's picture stands in for a main image that the file does not have.
void takeMoviePicture(ParseTargets& records)
{
    // Both records must be present here; ParseDriver ensures it by putting its own records in
    // place of null ones. A main image with a kind of its own is left alone.
    qlBaseFullViewProperties* fullView = records.fullView;
    const qlBaseMovieProperties* movie = records.movie;
    if (fullView->view.imageKind != 0 || movie->view.imageKind == 0)
        return;
    fullView->view = movie->view;
    fullView->storedWidth = movie->view.width;
    fullView->storedHeight = movie->view.height;
    fullView->storedXResolution = movie->view.xResolution;
    fullView->storedYResolution = movie->view.yResolution;
}

void fillCache(ImageObject& object, const ParseTargets& records, qllStream* third)
{
    const qlBaseFullViewProperties& fullView = *records.fullView;
    uint8_t kind = fullView.view.imageKind;
    uint32_t size[2] = {fullView.storedWidth, fullView.storedHeight};
    if (kind == 0) {
        kind = records.movie->view.imageKind;
        size[0] = records.movie->view.width;
        size[1] = records.movie->view.height;
    }
    SetCachedValue(object, IHL_PROP_IMAGE_KIND, &kind, sizeof kind);
    SetCachedValue(object, IHL_PROP_IMAGE_SIZE, size, sizeof size);
    const uint32_t shootingTime = static_cast<uint32_t>(records.picture->shootingTime);
    SetCachedValue(object, IHL_PROP_SHOOTING_TIME, &shootingTime, sizeof shootingTime);
    SetCachedValue(object, IHL_PROP_MODEL_NAME, fullView.view.modelName, sizeof fullView.view.modelName);

    // Defaults go in before the file's own records are looked up: 7, 134 and 144 are emptied and
    // 265 becomes zero, so an id missing from the run leaves nothing stale behind.
    for (uint16_t id : {uint16_t{7}, uint16_t{134}, uint16_t{144}})
        ClearCachedRecord(object, id);
    const uint16_t zero = 0;
    SetCachedValue(object, 265, &zero, sizeof zero);

    // Record 134 is five 16-bit words, with the model's preview size in the last two. It is set
    // before the run is searched, so that a 134 record found in the file is stored after it.
    uint16_t preview[5] = {};
    if (object.modelIdValue != 0 && PreviewSizeOf(object.modelIdValue, &preview[3], &preview[4]))
        SetCachedValue(object, 134, preview, sizeof preview);

    // A run that cannot be read does not fail the parse; the defaults above then stay in the
    // cache.
    std::vector<uint8_t> run;
    if (third != nullptr && StreamContent(third, run) == 0) {
        const auto length = static_cast<uint32_t>(run.size());
        for (uint16_t id : {uint16_t{7}, uint16_t{134}, uint16_t{144}, uint16_t{265}}) {
            if (const uint8_t* record = FindRecord(run.data(), length, id))
                StoreCachedRecord(object, record, RecordSize(record));
        }
    }
    // Set last: from here on ParseDriver takes the parseAgain path and PrepareImage no longer
    // parses.
    object.cached = 1;
}

// The client's property streams receive the private runs record by record, and the thumbnail
// stream the private thumbnail's bytes.
int32_t handOverStreams(const PropertyStreams& client, const PropertyStreams& used)
{
    // Each client stream given here has a private counterpart, because ParseDriver makes one for
    // every non-null client stream in Client mode.
    for (int i = 0; i < 3; ++i) {
        if (client.stream[i] == nullptr)
            continue;
        std::vector<uint8_t> run;
        if (qllStatus status = StreamContent(used.stream[i], run); status != 0)
            return status;
        if (qllStatus status = StreamOpen(client.stream[i], QLL_OPEN_WRITE); status != 0)
            return status;
        qllStatus status = 0;
        uint64_t position = 0;
        // A record is a 16-bit id, a 32-bit data length at byte 2, then the data; a length of 10
        // moves the position on by the header size plus 10. The sum is made in 64 bits so that a
        // huge length cannot wrap and pass the range test.
        while (status == 0 && position + QL_PROPERTY_HEADER_SIZE <= run.size()) {
            const uint8_t* record = run.data() + position;
            const uint64_t size = uint64_t{QL_PROPERTY_HEADER_SIZE} + LoadValue<uint32_t>(record + 2);
            // Id 0 or a record reaching past the end of the run ends the copy without an error;
            // whatever follows is not handed over.
            if (LoadValue<uint16_t>(record) == 0 || position + size > run.size())
                break;
            status = StreamWrite(client.stream[i], record, static_cast<uint32_t>(size));
            position += size;
        }
        // The stream is closed even after a failed write, and the write's status takes precedence
        // over that of the close.
        const qllStatus closed = StreamClose(client.stream[i]);
        if (status != 0 || closed != 0)
            return status != 0 ? status : closed;
    }
    if (client.stream[3] != nullptr) {
        std::vector<uint8_t> thumbnail;
        if (qllStatus status = StreamContent(used.stream[3], thumbnail); status != 0)
            return status;
        if (qllStatus status = StreamOpen(client.stream[3], QLL_OPEN_WRITE); status != 0)
            return status;
        const qllStatus status = StreamWrite(client.stream[3], thumbnail.data(), static_cast<uint32_t>(thumbnail.size()));
        const qllStatus closed = StreamClose(client.stream[3]);
        if (status != 0 || closed != 0)
            return status != 0 ? status : closed;
    }
    return 0;
}

// The end of every completed parse: the model id is remembered, and a thumbnail stream that the
// parse left empty receives the thumbnail embedded in a movie.
int32_t finishParse(ImageObject& object, qllStream* thumbnail, ParseRules rules)
{
    rememberedModelId(rules) = object.modelIdValue;
    // Only the standard rules fall back to the movie's thumbnail. The model id above is remembered
    // before this test, so it is kept for images without one too.
    if (rules == ParseRules::Conversion || object.embeddedThumbnail == 0 || thumbnail == nullptr)
        return 0;
    uint32_t end = 0;
    // A thumbnail stream that already has content, or whose end cannot be found, is left as it is,
    // and the parse still succeeds.
    if (StreamEnd(thumbnail, &end) != 0 || end != 0)
        return 0;
    return ihl_CopyStream(thumbnail, object.companion, kThumbnailCopyStep);
}

// Neither refills the cache nor tries the camera lines again: the line comes from the cached
// values, and the caller's records and streams go straight to the parse function, nulls included.
// An image known only by its header is answered without reading the file, and its streams receive
// nothing.
int32_t parseAgain(ImageObject& object, qllStream* stream, const ParseTargets& records, const PropertyStreams& streams,
                   ParseRules rules)
{
    if (object.headerOnly != 0) {
        fillHeaderOnly(object, records);
        return 0;
    }
    auto parse = SlotOf<ParseThumbnailFileStreamEx2Fn>(LineOfCached(object), kSlotParseThumbnailFileStreamEx2);
    if (parse == nullptr)
        return IHL_ERR_NOT_BOUND;
    const PropertyStreams& s = streams;
    if (int32_t status = parse(stream, 0, records.view, records.fullView, records.movie, records.picture,
                               records.shooting, s.stream[0], s.stream[1], s.stream[2], s.stream[3]);
        status != 0)
        return status;
    fixSixteenBits(records.fullView);
    return finishParse(object, streams.stream[3], rules);
}

}  // namespace

// Accepts null so that optional records can be passed on unchecked. An empty picture record is all
// zero except for its file number, which is all ones.
void SetEmptyPicture(qlBasePictureProperties* picture)
{
    if (picture == nullptr)
        return;
    std::memset(picture, 0, sizeof *picture);
    picture->fileNumber = 0xFFFFFFFFu;
}

// Accepts null as well. The fields set after the clearing are those whose empty value is not zero.
void SetEmptyShooting(qlBaseShootingProperties* shooting)
{
    if (shooting == nullptr)
        return;
    std::memset(shooting, 0, sizeof *shooting);
    shooting->apertureValue = -1.0f;
    shooting->shutterSpeedValue = 100.0f;
    shooting->exposureBias = 100.0f;
    shooting->flashOutput = -1.0f;
    shooting->settingsWord = -1;
    shooting->settingsMode = 0xFF;
}

int32_t RememberedModelId(ParseRules rules)
{
    return rememberedModelId(rules);
}

// The first parse runs in a fixed order: choose the stream, stand in for missing records and
// streams, try the camera lines, fall back to the header, fill the cache, then hand the results
// over. A failure before fillCache leaves the object uncached, so the next call starts afresh.
int32_t ParseDriver(ImageObject& object, ParseTargets records, const PropertyStreams& streams, ValueMode mode,
                    ParseRules rules)
{
    const uint8_t cachedKind = CachedKind(object);
    // Pixel images are answered from the cached kind and size before any stream is looked at, so
    // they need none. Only the listed fields of the full view are written; the other records stay
    // untouched.
    if (cachedKind == IHL_KIND_PIXELS || cachedKind == IHL_KIND_PIXELS_16) {
        object.cached = 1;
        object.headerOnly = 1;
        if (records.fullView != nullptr) {
            records.fullView->view.imageKind = cachedKind;
            records.fullView->storageFormat = 2;
            records.fullView->view.isColour = 1;
            setSizes(records.fullView, cachedWidth(object), cachedHeight(object));
        }
        return 0;
    }

    qllStream* stream = object.main;
    // The companion is preferred while the flag is 1. If there is none, the flag is cleared for
    // good, so a companion attached later does not change which stream is parsed. A thumbnail
    // window that MovieSearch has just attached counts as a companion here.
    if (object.companionFirst == 1) {
        if (object.companion != nullptr)
            stream = object.companion;
        else
            object.companionFirst = 0;
    }
    if (stream == nullptr)
        return IHL_ERR_NULL_POINTER;

    if (object.cached != 0)
        return parseAgain(object, stream, records, streams, rules);

    // Assumed until a camera line succeeds; RunLineOrder's success resets it below.
    object.headerOnly = 1;
    ParseRecords own{};
    ParseTargets r = records;
    if (r.view == nullptr)
        r.view = &own.view;
    if (r.fullView == nullptr)
        r.fullView = &own.fullView;
    if (r.movie == nullptr)
        r.movie = &own.movie;
    if (r.picture == nullptr)
        r.picture = &own.picture;
    if (r.shooting == nullptr)
        r.shooting = &own.shooting;

    PrivateStream privates[4];
    PropertyStreams used = streams;
    for (int i = 0; i < 4; ++i) {
        // Stream 2 is needed even when nobody asked for it, because fillCache reads its records.
        // In Client mode every given stream is also replaced, so the client's streams are written
        // only after the parse has succeeded. With streams 0 and 3 given, Client mode creates 0, 2
        // and 3, while the other mode creates just 2.
        const bool wanted = mode == ValueMode::Client ? (streams.stream[i] != nullptr || i == 2)
                                                      : (i == 2 && streams.stream[i] == nullptr);
        if (!wanted)
            continue;
        if (int32_t status = privates[i].Create(i == 3 ? kThumbnailStreamSize : kPropertyStreamSize, kStreamGrowth);
            status != 0)
            return status;
        used.stream[i] = privates[i].get();
    }
    // Cleared so that an id left by an earlier failed attempt cannot choose the preview size or be
    // remembered.
    object.modelIdValue = 0;

    LineOrderCall call{object, stream, r, used, rules};
    if (RunLineOrder(call) != 0) {
        // When no line parses the file, the header check decides: its failure is the answer, and
        // its success leaves an image known by kind and size alone.
        if (int32_t status = HeaderCheck(object, stream); status != 0)
            return status;
        fillHeaderOnly(object, r);
    } else {
        object.headerOnly = 0;
        takeMoviePicture(r);
    }
    // Must come before fillCache, so that the cache holds the corrected 16-bit kind.
    fixSixteenBits(r.fullView);
    fillCache(object, r, used.stream[2]);
    if (mode == ValueMode::Client) {
        // The cache is already filled here, so after a failed hand-over the next call parses again
        // through parseAgain.
        if (int32_t status = handOverStreams(streams, used); status != 0)
            return status;
    }
    // Given the client's thumbnail stream, not the private one, as the emptiness test and the
    // movie's thumbnail concern what the client receives.
    return finishParse(object, streams.stream[3], rules);
}

int32_t ParseImage(ImageObject& object, ParseTargets records, const PropertyStreams& streams)
{
    // The status is ignored on purpose: finding no thumbnail is the usual case for a still image.
    // An object that already has a companion is not searched, so repeated parses do not create a
    // second window.
    MovieSearch(object);
    return ParseDriver(object, records, streams, ValueMode::Client);
}

int32_t PrepareImage(ImageObject* object, bool makeRawObject)
{
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (object->cached == 0) {
        // Empty targets and streams make this a parse for the cache alone.
        if (int32_t status = ParseImage(*object, ParseTargets{}, PropertyStreams{}); status != 0)
            return status;
    }
    if (makeRawObject && object->rawObject == 0 && IsRawKind(CachedKind(*object)) && object->main != nullptr) {
        const Line line = LineOf(*object);
        // A missing function or a failed creation is not an error: the answer is still 0 and
        // rawObject stays 0, so callers must check it. The next call tries again.
        if (auto create = SlotOf<qlDevCreateRAWObjectFn*>(line, kSlotDevelopCreateRAWObject)) {
            object->rawObject = CreateRawObject(create, object->main);
            // The dispose function is kept from the same line that created the object, so that
            // DisposeObject returns it to the library it came from.
            if (object->rawObject != 0)
                object->disposeRawObject = SlotOf<qlDevDisposeRAWObjectFn*>(line, kSlotDevelopDisposeRAWObject);
        }
    }
    return 0;
}

}  // namespace ihl
