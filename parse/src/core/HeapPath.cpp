// The heap path of the parse core: VKF RAW files, heap JPEGs and TIFF-based RAW files keep their
// properties in a VKF heap, read here through one request list.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <algorithm>
#include <vector>

#include "core/ParseCore.h"
#include "detect/FileDetection.h"
#include "heap/HeapContainer.h"
#include "memory/qlHandleMemory.h"
#include "runtime/CameraModels.h"
#include "runtime/RuntimeWriters.h"
#include "stream/ClientStream.h"
#include "stream/CopyHelpers.h"

namespace {

// Destinations of the request list; zeroed at each call.
struct HeapValues {
    // Each array is as long as the size in its kRows row, and the two must change together. The
    // readers copy numbers out with memcpy, so the byte arrays need no alignment.
    uint8_t imageFormat[8], imageInfo[28], r100A[2], r1804[4], fileNumber[4], timeStamp[12], r1026[6];
    uint8_t r1010[4], r1805[4], r1813[8], r1818[12], r1807[4], r1014[2];
    uint8_t r0805[32], imageType[32];
    uint8_t owner[32], makerModel[64];
    uint8_t serial[4], firmware[32], r1812[40];
    uint8_t r1029[8], r1027[12], r1028[8], shot[66], settings[92], modelId[4], r1039[8], r183B[4], r183D[40],
        r183E[4];
    // Receives block pointers for the requests of size 0, indexed by Copy. HeapRequests owns those
    // blocks and frees them.
    void* copies[24];
};

enum Copy : uint8_t {
    kCopyUserComment, kCopy1033, kCopy1038, kCopy003F, kCopy1881, kCopy1882,
    kCopy1081, kCopy1082, kCopy1083, kCopy1084, kCopy0085, kCopy1086, kCopy1087, kCopy1088, kCopy1089,
    kCopy108A, kCopy108B, kCopy108C, kCopy108D, kCopy108E, kCopy10AE, kCopy10B4, kCopy10B5,
    kCopyCount
};

// Positions in both kRows and the request list, so the two orders must match entry by entry. Each
// kSub opens a group that its kEnd closes, and groups can nest: kSub3004 to kEnd3004 lies inside
// 0x2807.
enum Req : uint8_t {
    kImageFormat, kImageInfo, k100A, k1804, kFileNumber, kTimeStamp, k1026, kUserComment,
    kSub3002, k1010, k1805, k1813, k1818, k1807, k1014, kEnd3002,
    kSub2804, k0805, kImageType, kEnd2804,
    kSub2807, kOwner, kMakerModel, kSub3004, kSerial, kFirmware, k1812, kEnd3004, kEnd2807,
    kSub300B, k1029, k1027, k1028, kShot, kSettings, k1033, kModelId, k1039, k183B, k183D, k183E,
    k1038, k003F, k1881, k1882, k1081, k1082, k1083, k1084, k0085, k1086, k1087, k1088, k1089, k108A,
    k108B, k108C, k108D, k108E, k10AE, k10B4, k10B5, kEnd300B,
    kEnd,
    kRequestCount
};

// Zero can't mark a missing field, because imageFormat sits at offset 0.
constexpr size_t kNoField = SIZE_MAX;
struct Row {
    uint16_t type;
    // With a field, a size of 0 asks for an allocated copy whose pointer lands in that field.
    // Without one, the row opens or closes a group or ends the list.
    uint32_t size;
    size_t field;  // offset in HeapValues, or kNoField
};
#define FIELD(name) offsetof(HeapValues, name)
#define COPY(k) (offsetof(HeapValues, copies) + sizeof(void*) * (k))

// A type's meaning depends on its group. 0x0805 appears twice: outside the groups it is the user
// comment, fetched as a copy, and inside 0x2804 it is a fixed 32-byte field.
constexpr Row kRows[] = {
    {0x1803, 8, FIELD(imageFormat)}, {0x1810, 28, FIELD(imageInfo)}, {0x100A, 2, FIELD(r100A)},
    {0x1804, 4, FIELD(r1804)},       {0x1817, 4, FIELD(fileNumber)}, {0x180E, 12, FIELD(timeStamp)},
    {0x1026, 6, FIELD(r1026)},       {0x0805, 0, COPY(kCopyUserComment)},
    {0x3002, 0, kNoField}, {0x1010, 4, FIELD(r1010)}, {0x1805, 4, FIELD(r1805)}, {0x1813, 8, FIELD(r1813)},
    {0x1818, 12, FIELD(r1818)}, {0x1807, 4, FIELD(r1807)}, {0x1014, 2, FIELD(r1014)}, {0, 0, kNoField},
    {0x2804, 0, kNoField}, {0x0805, 32, FIELD(r0805)}, {0x0815, 32, FIELD(imageType)}, {0, 0, kNoField},
    {0x2807, 0, kNoField}, {0x0810, 32, FIELD(owner)}, {0x080A, 64, FIELD(makerModel)},
    {0x3004, 0, kNoField}, {0x180B, 4, FIELD(serial)}, {0x080B, 32, FIELD(firmware)}, {0x1812, 40, FIELD(r1812)},
    {0, 0, kNoField}, {0, 0, kNoField},
    {0x300B, 0, kNoField}, {0x1029, 8, FIELD(r1029)}, {0x1027, 12, FIELD(r1027)}, {0x1028, 8, FIELD(r1028)},
    {0x102A, 66, FIELD(shot)}, {0x102D, 92, FIELD(settings)}, {0x1033, 0, COPY(kCopy1033)},
    {0x1834, 4, FIELD(modelId)}, {0x1039, 8, FIELD(r1039)}, {0x183B, 4, FIELD(r183B)}, {0x183D, 40, FIELD(r183D)},
    {0x183E, 4, FIELD(r183E)}, {0x1038, 0, COPY(kCopy1038)}, {0x003F, 0, COPY(kCopy003F)},
    {0x1881, 0, COPY(kCopy1881)}, {0x1882, 0, COPY(kCopy1882)}, {0x1081, 0, COPY(kCopy1081)},
    {0x1082, 0, COPY(kCopy1082)}, {0x1083, 0, COPY(kCopy1083)}, {0x1084, 0, COPY(kCopy1084)},
    {0x0085, 0, COPY(kCopy0085)}, {0x1086, 0, COPY(kCopy1086)}, {0x1087, 0, COPY(kCopy1087)},
    {0x1088, 0, COPY(kCopy1088)}, {0x1089, 0, COPY(kCopy1089)}, {0x108A, 0, COPY(kCopy108A)},
    {0x108B, 0, COPY(kCopy108B)}, {0x108C, 0, COPY(kCopy108C)}, {0x108D, 0, COPY(kCopy108D)},
    {0x108E, 0, COPY(kCopy108E)}, {0x10AE, 0, COPY(kCopy10AE)}, {0x10B4, 0, COPY(kCopy10B4)},
    {0x10B5, 0, COPY(kCopy10B5)}, {0, 0, kNoField},
    {0, 0, kNoField},
};
// Catches a row added without its Req value, or the reverse. It can't catch two swapped rows, so
// the order has to be checked by hand.
static_assert(std::size(kRows) == kRequestCount && kRequestCount == 64);
static_assert(kCopyCount <= std::size(HeapValues{}.copies));

// Three entries make one doubling, so the whole stops lie three apart: index 12 is 100, 15 is 200
// and 18 is 400. isoOf relies on this spacing.
constexpr uint16_t kIsoTable[] = {6,   8,   10,  12,  16,   20,   25,   32,   40,   50,   64,
                                  80,  100, 125, 160, 200,  250,  320,  400,  500,  640,  800,
                                  1000, 1250, 1600, 2000, 2500, 3200, 4000, 5000, 6400};

// The request list and its destinations, freed (copies included) when the call ends.
class HeapRequests {
public:
    // The destinations point into the separately allocated values, so that block must stay in
    // place for as long as the list is used. The memset makes absent records read as zeros and
    // leaves unused copy slots null.
    HeapRequests() : values_(std::make_unique<HeapValues>())
    {
        std::memset(values_.get(), 0, sizeof(HeapValues));
        auto* base = reinterpret_cast<uint8_t*>(values_.get());
        for (size_t i = 0; i < kRequestCount; ++i) {
            list_[i] = qlHeapRequest{kRows[i].type, 0, nullptr, kRows[i].size};
            if (kRows[i].field != kNoField)
                list_[i].destination = base + kRows[i].field;
        }
    }
    ~HeapRequests()
    {
        for (void* block : values_->copies)
            qlFreeMem(block);
    }
    // A copied list would still point into the first object's values.
    HeapRequests(const HeapRequests&) = delete;
    HeapRequests& operator=(const HeapRequests&) = delete;

    qlHeapRequest* list() { return list_; }
    HeapValues& v() { return *values_; }
    bool found(Req r) const { return list_[r].found != 0; }
    // Returns 0 for an absent record, because the entry's own size starts as the requested size
    // and says nothing about what was read.
    uint32_t size(Req r) const { return found(r) ? list_[r].size : 0; }
    // Hides a record that was read: found, size and the readers below then treat it as missing,
    // although its bytes stay in place.
    void markAbsent(Req r) { list_[r].found = 0; }
    const qlHeapRequest& request(Req r) const { return list_[r]; }
    qlHeapRequest& request(Req r) { return list_[r]; }
    // Reads the 32-bit word number k, or 0 when the record is absent or too short. Word 6 needs 28
    // bytes, which is exactly the size of imageInfo. The field passed must belong to r, since
    // nothing checks the pair.
    uint32_t word(Req r, const uint8_t* field, uint32_t k) const
    {
        uint32_t w = 0;
        if (found(r) && size(r) >= 4 * (k + 1))
            std::memcpy(&w, field + 4 * k, 4);
        return w;
    }
    // Takes the word's bits as a float and does not convert the integer. An absent word gives
    // 0.0f.
    float real(Req r, const uint8_t* field, uint32_t k) const
    {
        const uint32_t w = word(r, field, k);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    uint16_t half(Req r, const uint8_t* field, uint32_t k) const
    {
        uint16_t h = 0;
        if (found(r) && size(r) >= 2 * (k + 1))
            std::memcpy(&h, field + 2 * k, 2);
        return h;
    }
    // Both arguments must name the same record, such as k1033 with kCopy1033. The block still
    // belongs to this object, so callers must not free it or keep it longer.
    const uint8_t* copy(Req r, Copy c) const
    {
        return found(r) ? static_cast<const uint8_t*>(values_->copies[c]) : nullptr;
    }
    qlShortArray shorts(Req r, const uint8_t* field) const
    {
        return found(r) ? qlShortArray(field, size(r)) : qlShortArray();
    }

private:
    qlHeapRequest list_[kRequestCount];
    std::unique_ptr<HeapValues> values_;
};

void setResolutions(qlBaseFullViewProperties& f, uint16_t x, uint16_t y)
{
    f.view.xResolution = f.storedXResolution = x;
    f.view.yResolution = f.storedYResolution = y;
}

int32_t localTimeOf(uint32_t stamp, uint32_t zone)
{
    // The subtraction is done in 64 bits and held at 0, so a stamp of 1000 with a zone of 3600
    // gives 0 instead of wrapping.
    const int64_t utc = int64_t(stamp) - int64_t(zone) > 0 ? int64_t(stamp) - int64_t(zone) : 0;
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return 0;
    // The UTC clock fields are now read as local time, giving a value that shows the same clock
    // face in the machine's zone. The -1 lets mktime decide whether daylight saving applies.
    parts.tm_isdst = -1;
    const std::time_t local = std::mktime(&parts);
    if (local == static_cast<std::time_t>(-1) || local < INT32_MIN || local > INT32_MAX)
        return 0;
    return static_cast<int32_t>(local);
}

uint16_t isoOf(const qlShortArray& shot, const qlShortArray& settings)
{
    // A settings value other than 0 or 0x7FFF means the shot record's figure is not used. The
    // result 0 stands for an unknown ISO.
    if (settings.has(16) && settings.at(16) != 0 && settings.at(16) != 0x7FFF)
        return 0;
    if (!shot.atLeast(6) || shot.at(2) == 0)
        return 0;
    // The value counts 32 to a stop. 160 gives q 5, r 0, index 12 and ISO 100; 172 leaves r 12,
    // index 13 and ISO 125. A remainder of 28 moves up to the next whole stop, and remainders not
    // listed drop to the stop below. Values under 32 give a negative index and so 0.
    const int q = shot.at(2) / 32, r = shot.at(2) % 32;
    int index = 3 * q - 3;
    if (r == 8 || r == 12 || r == 16)
        index += 1;
    else if (r == 20 || r == 24)
        index += 2;
    else if (r == 28)
        index += 3;
    return index >= 0 && index < int(std::size(kIsoTable)) ? kIsoTable[index] : 0;
}

// Writes the stream-3 records of a heap file after the maker-note bundle.
class HeapRecords {
public:
    HeapRecords(qllStream* stream, const HeapRequests& r) : stream_(stream), r_(r) {}

    // A fixed-size request, or the allocated copy of a copy request.
    void put(uint16_t id, Req req, uint32_t maxSize = 0)
    {
        // The first failure stops later writes, so callers can chain puts without testing each
        // one. An absent record is skipped and is no error.
        if (status_ != 0 || !r_.found(req))
            return;
        const qlHeapRequest& q = r_.request(req);
        const void* data = q.destination;
        // For a copy request the destination is the address of a slot, so one more step reaches
        // the block. The row's size is tested because q.size may hold the length that was read.
        if (kRows[req].size == 0)
            data = data ? *static_cast<void* const*>(data) : nullptr;
        uint32_t n = q.size;
        // A maxSize of 0 means no limit. With 4, a longer record is cut to its first four bytes.
        if (maxSize && n > maxSize)
            n = maxSize;
        if (data && n)
            status_ = qlWriteRuntimeProperty(stream_, id, n, data);
    }
    void data(uint16_t id, const void* bytes, uint32_t n)
    {
        if (status_ == 0)
            status_ = qlWriteRuntimeProperty(stream_, id, n, bytes);
    }
    // Keeps the first error, so a later success or failure can't replace it.
    void set(int32_t s)
    {
        if (status_ == 0)
            status_ = s;
    }
    int32_t status() const { return status_; }

private:
    qllStream* stream_;
    // Held by reference, so the requests must outlive this writer.
    const HeapRequests& r_;
    int32_t status_ = 0;
};

// The values of the maker-note bundle and the stream-3 records that the heap gives beyond the
// records themselves.
struct NoteValues {
    // A working copy of record 0x1029, so that rescaling element 1 leaves the heap values
    // untouched.
    uint16_t focal[4] = {};
    bool has1029 = false;
    qlOrientationInfo rotation{};
    int16_t pairA[2] = {};
    bool hasPairA = false;
    uint16_t iso = 0;
    // For drive and flash, -1 means no value, and WriteMakerNote then passes null for it.
    int16_t drive = -1;
    int16_t flash = -1;
    uint32_t modelId = 0;
    bool lineFlag = false;
};

// One heap file's parse: the request list answered, then each record filled from it in turn.
class HeapFileParse {
public:
    // The views start from what the caller passed in, so fields that no step sets keep the
    // caller's values. v_ is bound to r_'s values, which requires r_ to be declared before v_.
    HeapFileParse(const qlHeapParseInputs& in, const qlParseOutputs& out, uint8_t reportedKind)
        : in_(in), out_(out), v_(r_.v()), reportedKind_(reportedKind), sof_(*in.sof), jfif_(*in.jfif)
    {
        picture_.fileNumber = 0xFFFFFFFF;
        shooting_ = qlUnknownShooting();
        if (out.view)
            view_ = *out.view;
        if (out.fullView)
            full_ = *out.fullView;
    }

    qlHeapRequest* list() { return r_.list(); }
    uint8_t reportedKind() const { return reportedKind_; }

    bool ReadModelName();
    void ReadGeneration();
    void FillThumbnailView();
    bool ReadShootingTime();
    bool FillFullView();
    void FillPictureAndShooting();
    void Publish();
    void WritePropertyRecords();
    void WriteUserComment();
    int32_t status() const { return status_; }

private:
    void FillStoredGeometry(bool bit1);
    NoteValues Notes() const;
    void WriteMakerNote(HeapRecords& run, const NoteValues& n);
    void WriteHeapRecords(HeapRecords& run, const NoteValues& n);

    const qlHeapParseInputs& in_;
    const qlParseOutputs& out_;
    HeapRequests r_;
    HeapValues& v_;
    // Starts as the detected kind and may become 9 in FillFullView. Steps before and after that
    // point therefore can see different values.
    uint8_t reportedKind_;
    const qlSofInfo& sof_;
    const qlJfifInfo& jfif_;
    qlBaseViewProperties view_{};
    qlBaseFullViewProperties full_{};
    qlBasePictureProperties picture_{};
    qlBaseShootingProperties shooting_{};
    char modelName_[32] = {};
    size_t makerLength_ = 0;
    bool oldModel_ = false;
    bool firstGeneration_ = false;
    qlShortArray shot_, settings_;
    // Can hold kExportNoShootingInfo while the parse goes on, so a nonzero value here does not
    // mean that the records are unusable.
    int32_t status_ = 0;
    bool shootingKnown_ = true;
};

// Maker and model: a maker text, its terminator, then the model text.
bool HeapFileParse::ReadModelName()
{
    if (!r_.found(kMakerModel) || r_.size(kMakerModel) == 0)
        return false;
    const uint32_t mmSize = r_.size(kMakerModel);
    // The forced zero ends the model text inside the record. With "ABC", a zero and then "XY" and
    // a zero, the size is 7, the maker length 3 and the model starts at 4.
    v_.makerModel[mmSize - 1] = 0;
    makerLength_ = strnlen(reinterpret_cast<const char*>(v_.makerModel), mmSize);
    if (makerLength_ >= 63)
        return false;
    const char* model =
        makerLength_ + 1 < mmSize ? reinterpret_cast<const char*>(v_.makerModel) + makerLength_ + 1 : "";
    const size_t modelLength = std::strlen(model);
    // Up to 31 characters fit with the terminator that modelName_ already holds. Longer names keep
    // 28 characters, and the three dots with their zero fill the 32 bytes.
    if (modelLength <= 31) {
        std::memcpy(modelName_, model, modelLength);
    } else {
        std::memcpy(modelName_, model, 28);
        std::memcpy(modelName_ + 28, "...", 4);
    }
    // Both views need the name, since either may be published and qlFillViewFromJpegFrame can
    // overwrite view_ with the full view's copy.
    std::memcpy(full_.view.modelName, modelName_, 32);
    std::memcpy(view_.modelName, modelName_, 32);
    return true;
}

// The camera's generation, and the shot and settings records, which a firmware text that is not
// the cameras' own makes unknown.
void HeapFileParse::ReadGeneration()
{
    // Needs modelName_, so ReadModelName must have run.
    oldModel_ = qlmodels::isOldModel(modelName_);
    firstGeneration_ = qlmodels::isFirstGeneration(modelName_);
    // The records are hidden before the arrays are built, so shot_ and settings_ come out empty
    // and later steps turn to their other sources. A file with no firmware record keeps both.
    if (r_.found(kFirmware) && std::strncmp(reinterpret_cast<const char*>(v_.firmware), "Firmware", 8) != 0) {
        r_.markAbsent(kShot);
        r_.markAbsent(kSettings);
    }
    shot_ = r_.shorts(kShot, v_.shot);
    settings_ = r_.shorts(kSettings, v_.settings);
}

// The view record: the file's thumbnail.
void HeapFileParse::FillThumbnailView()
{
    // Must run before FillFullView, which may change reportedKind_ to 9 and so miss the TIFF
    // branch below.
    qlBaseViewProperties& view = view_;
    if (reportedKind_ == qlimagekind::kHeapJpeg) {
        // The JPEG frame counts as a thumbnail only up to 96 by 95. A larger frame leaves
        // imageKind 0.
        if (sof_.found && sof_.width <= 96 && sof_.height <= 95) {
            view.imageKind = 2;
            view.isColour = sof_.components == 3;
            view.bitsPerSample = 8;
            view.bitsPerPixel = sof_.components == 3 ? 24 : 8;
            view.width = sof_.width;
            view.height = sof_.height;
            // JFIF unit 1 is dots per inch, the only unit taken over here. The test on xDensity
            // avoids a division by zero.
            if (jfif_.found && jfif_.units == 1) {
                view.xResolution = jfif_.xDensity;
                view.yResolution = jfif_.yDensity;
                view.aspectRatio = jfif_.xDensity ? float(jfif_.yDensity) / float(jfif_.xDensity) : 1.0f;
            } else {
                view.xResolution = view.yResolution = 180;
                view.aspectRatio = 1.0f;
            }
        } else {
            view.imageKind = 0;
        }
    } else if (reportedKind_ == qlimagekind::kTiffRaw && in_.tiffRaw->photometricKnown) {
        if (firstGeneration_ || !out_.view) {
            view.imageKind = 3;
            view.isColour = in_.tiffRaw->isRgb ? 1 : 0;
            view.bitsPerSample = 8;
            view.bitsPerPixel = view.isColour ? 24 : 8;
            view.width = in_.tiffRaw->width;
            view.height = in_.tiffRaw->height;
            view.aspectRatio = 0.96610165f;
            view.xResolution = 186;
            view.yResolution = 180;
        } else {
            view.imageKind = 0;
            // Words 1 to 9 of 0x183D fill the view in order, and word 0 is not used. Words beyond
            // a short record read as 0.
            if (r_.found(k183D)) {
                view.imageKind = static_cast<uint8_t>(r_.word(k183D, v_.r183D, 1));
                view.bitsPerSample = static_cast<uint8_t>(r_.word(k183D, v_.r183D, 2));
                view.bitsPerPixel = static_cast<uint8_t>(r_.word(k183D, v_.r183D, 3));
                view.isColour = static_cast<uint8_t>(r_.word(k183D, v_.r183D, 4));
                view.width = static_cast<uint16_t>(r_.word(k183D, v_.r183D, 5));
                view.height = static_cast<uint16_t>(r_.word(k183D, v_.r183D, 6));
                view.aspectRatio = static_cast<float>(r_.word(k183D, v_.r183D, 7));
                view.xResolution = static_cast<uint16_t>(r_.word(k183D, v_.r183D, 8));
                view.yResolution = static_cast<uint16_t>(r_.word(k183D, v_.r183D, 9));
            }
        }
    } else {
        view.imageKind = 0;
    }
}

bool HeapFileParse::ReadShootingTime()
{
    if (!r_.found(kTimeStamp))
        return false;
    picture_.shootingTime =
        localTimeOf(r_.word(kTimeStamp, v_.timeStamp, 0), r_.word(kTimeStamp, v_.timeStamp, 1));
    return true;
}

// The full view record from the image format and information records; without them (allowed
// only for the oldest models) from the JPEG frame, and then the shooting is unknown.
bool HeapFileParse::FillFullView()
{
    const uint32_t format = r_.word(kImageFormat, v_.imageFormat, 0);
    const uint16_t formatHigh = static_cast<uint16_t>(format >> 16);
    const bool haveGeometry = r_.found(kImageFormat) && r_.found(kImageInfo);
    const bool knownFormat = formatHigh >= 1 && formatHigh <= 3;
    // Missing records end the parse unless the model is an old one. An old model, or a format
    // number outside 1 to 3, falls back to the JPEG frame: the function returns true so the
    // records are still published, while status_ reports the missing shooting data.
    if (!haveGeometry || !knownFormat) {
        if (!haveGeometry && !oldModel_)
            return false;
        qlFillViewFromJpegFrame(sof_, oldModel_, in_.fileLength, &view_, &full_, &shooting_);
        status_ = qlstatus::kExportNoShootingInfo;
        shootingKnown_ = false;
        return true;
    }
    const uint32_t componentDepth = r_.word(kImageInfo, v_.imageInfo, 4);
    // Format numbers 1, 2 and 3 become image kinds 2, 1 and 3. Number 3 with a depth of 16 becomes
    // 9, and the reported kind follows, because the caller's kind and later tests depend on it.
    uint8_t imageKind = formatHigh == 1 ? 2 : formatHigh == 2 ? 1 : 3;
    if (formatHigh == 3 && componentDepth == 16) {
        imageKind = 9;
        reportedKind_ = 9;
    }
    qlBaseFullViewProperties& f = full_;
    f.view.imageKind = imageKind;
    f.rawLayout &= static_cast<uint8_t>(~1u);
    f.reservedA = f.reservedB = f.reservedC = -1;
    // Kind 9 takes its size from the TIFF structure, the others from the information record.
    if (imageKind == 9) {
        f.view.width = in_.tiffRaw->width;
        f.view.height = in_.tiffRaw->height;
    } else {
        f.view.width = static_cast<uint16_t>(r_.word(kImageInfo, v_.imageInfo, 0));
        f.view.height = static_cast<uint16_t>(r_.word(kImageInfo, v_.imageInfo, 1));
    }
    // Widened first, since two 16-bit sizes would otherwise multiply as int and could overflow.
    const uint64_t pixels = uint64_t(f.view.width) * f.view.height;
    // Normally file bits over pixels: 3,000,000 bytes at 2000 by 1500 give 8. Kind 1, an empty
    // picture or an unknown file length takes the figure stored in the format record.
    if (imageKind == 1 || pixels == 0 || in_.fileLength == 0)
        f.fileBitsPerPixel = r_.real(kImageFormat, v_.imageFormat, 1);
    else
        f.fileBitsPerPixel = static_cast<float>(double(in_.fileLength) * 8 / double(pixels));
    f.view.aspectRatio = r_.real(kImageInfo, v_.imageInfo, 2);
    f.view.bitsPerPixel = static_cast<uint8_t>(r_.word(kImageInfo, v_.imageInfo, 5));
    // Packs two flags: the low byte is the colour flag and the next byte sets bit 1 of rawLayout.
    // 0x0101 sets both.
    const uint32_t colourWord = r_.word(kImageInfo, v_.imageInfo, 6);
    f.view.isColour = static_cast<uint8_t>(colourWord);
    f.view.bitsPerSample = f.view.isColour ? static_cast<uint8_t>(componentDepth) : 8;
    static constexpr uint8_t kStorage[] = {1, 2, 3};
    const uint16_t formatLow = static_cast<uint16_t>(format);
    // Low values 0, 1 and 2 map to 1, 2 and 3. Value 3 gives 1 for colour and 3 otherwise, and
    // larger values give 2.
    f.storageFormat = formatLow < 3 ? kStorage[formatLow] : formatLow == 3 ? (f.view.isColour ? 1 : 3) : 2;
    const bool bit1 = ((colourWord >> 8) & 0xFF) != 0;
    f.rawLayout = static_cast<uint8_t>((f.rawLayout & ~2u) | (bit1 ? 2u : 0u));
    FillStoredGeometry(bit1);
    return true;
}

// The stored picture's size and resolutions, by the kind of file and its JPEG frame.
void HeapFileParse::FillStoredGeometry(bool bit1)
{
    // Expects the view and bit 1 of rawLayout to be filled already. Two branches below clear that
    // bit again.
    qlBaseFullViewProperties& f = full_;
    const uint8_t imageKind = f.view.imageKind;
    auto plainGeometry = [&] {
        f.view.xResolution = f.view.yResolution = f.storedYResolution = 180;
        f.storedWidth = f.view.width;
        f.storedHeight = f.view.height;
        if (f.view.isColour) {
            f.storedAspectRatio = 1.0f;
            f.storedXResolution = 180;
        } else {
            f.storedAspectRatio = f.view.aspectRatio;
            f.storedXResolution = 186;
        }
    };
    // These kinds don't consult the JPEG frame. First-generation models derive the stored size,
    // except for kind 9.
    if (reportedKind_ == 3 || imageKind == 1 || imageKind == 9) {
        if (firstGeneration_ && imageKind != 9)
            qlDeriveStoredGeometry(&f);
        else
            plainGeometry();
    } else if (!sof_.found) {
        setResolutions(f, 180, 180);
        f.storedWidth = f.view.width;
        f.storedHeight = f.view.height;
        f.storedAspectRatio = 1.0f;
        // Without a frame to bear it out, the bit set by FillFullView is taken back.
        f.rawLayout &= static_cast<uint8_t>(~2u);
    } else if ((f.view.isColour && sof_.components != 3) || (!f.view.isColour && sof_.components != 1)) {
        // The frame's component count contradicts the colour flag, so the stored size comes from
        // the frame and not from the record.
        f.storedWidth = sof_.width;
        f.storedHeight = sof_.height;
        f.storedAspectRatio = 1.0f;
        f.rawLayout &= static_cast<uint8_t>(~2u);
        setResolutions(f, 180, 180);
    } else if (bit1) {
        qlDeriveStoredGeometry(&f);
    } else {
        f.storedWidth = f.view.width;
        f.storedHeight = f.view.height;
        f.storedAspectRatio = f.view.aspectRatio;
        if (jfif_.found && jfif_.units == 1)
            setResolutions(f, jfif_.xDensity, jfif_.yDensity);
        else
            setResolutions(f, 180, 180);
    }
}

// The picture and shooting records, where the shooting is known.
void HeapFileParse::FillPictureAndShooting()
{
    // After the JPEG fallback, the picture record keeps just its time and the unknown file number.
    if (!shootingKnown_)
        return;
    const qlShortArray& shot = shot_;
    const qlShortArray& settings = settings_;
    picture_.fileNumber = r_.found(kFileNumber) ? r_.word(kFileNumber, v_.fileNumber, 0) : 0xFFFFFFFF;
    if (r_.found(kOwner))
        qlCopyTextField(picture_.ownerName, 32, v_.owner, r_.size(kOwner));
    if (r_.found(kImageType))
        qlCopyTextField(picture_.imageTypeText, 32, v_.imageType, r_.size(kImageType));

    // 0x1818 holds bias, shutter and aperture in that order. The shot record gives the same values
    // in 1/32 steps, so 160 becomes 5.0, and an aperture of 0x8000 becomes -1.
    if (r_.found(k1818)) {
        shooting_.apertureValue = r_.real(k1818, v_.r1818, 2);
        shooting_.shutterSpeedValue = r_.real(k1818, v_.r1818, 1);
        shooting_.exposureBias = r_.real(k1818, v_.r1818, 0);
    } else if (shot.length() > 13) {
        shooting_.apertureValue = shot.at(4) == 0x8000 ? -1.0f : shot.signedAt(4) / 32.0f;
        shooting_.shutterSpeedValue = shot.signedAt(5) / 32.0f;
        shooting_.exposureBias = shot.signedAt(6) / 32.0f;
    }
    if (r_.found(k1813))
        shooting_.flashOutput = r_.real(k1813, v_.r1813, 0);
    else if (shot.length() > 27)
        shooting_.flashOutput = shot.at(13) / 32.0f;
    // The settings record comes first. Otherwise the word from 0x1805 is divided by 100, so 2500
    // gives 25.
    if (settings.length() > 5)
        shooting_.settingsWord = settings.signedAt(2);
    else if (r_.found(k1805))
        shooting_.settingsWord = static_cast<int16_t>(r_.word(k1805, v_.r1805, 0) / 100);
    if (r_.found(k1026)) {
        shooting_.settingsMode = r_.half(k1026, v_.r1026, 1) == 1 ? 1 : 0;
    } else if (settings.length() > 3) {
        // Mode 1 gives 1 and mode 2 gives 0, except on the models listed as exceptions. Anything
        // else becomes 0xFF.
        const uint16_t mode = settings.at(1);
        shooting_.settingsMode = mode == 1 ? 1
                                 : mode == 2 && !qlmodels::isHeapSettingsModeException(modelName_) ? 0
                                                                                                    : 0xFF;
    }
}

// The records the caller asked for; a caller that asked for no shooting record is not told
// that it is unknown.
void HeapFileParse::Publish()
{
    // Runs before the property streams are written, so the caller has these records even if a
    // stream fails.
    if (out_.view)
        *out_.view = view_;
    if (out_.fullView)
        *out_.fullView = full_;
    if (out_.picture)
        *out_.picture = picture_;
    if (out_.shooting)
        *out_.shooting = shooting_;
    if (!out_.shooting && status_ == qlstatus::kExportNoShootingInfo)
        status_ = 0;
}

NoteValues HeapFileParse::Notes() const
{
    const qlShortArray& shot = shot_;
    const qlShortArray& settings = settings_;
    NoteValues n;
    n.has1029 = r_.found(k1029);
    // Copied even when the record is absent, in which case the bytes are zeros and has1029 stays
    // false.
    std::memcpy(n.focal, v_.r1029, sizeof n.focal);
    if (n.has1029 && qlmodels::isScaledFocalLengthModel(modelName_))
        n.focal[1] = static_cast<uint16_t>(n.focal[1] * 32);
    n.rotation = qlOrientationInfo{static_cast<int32_t>(r_.word(kImageInfo, v_.imageInfo, 3)), 0};
    n.hasPairA = r_.found(k1010);
    if (n.hasPairA) {
        std::memcpy(n.pairA, v_.r1010, 4);
    } else if (shot.present()) {
        n.hasPairA = true;
        // A nonzero shot value v gives the pair 1 and v - 1, so 5 gives 1 and 4; zero leaves both
        // at 0. A long enough settings record then replaces the first number.
        if (shot.at(9) != 0) {
            n.pairA[0] = 1;
            n.pairA[1] = static_cast<int16_t>(shot.at(9) - 1);
        }
        if (settings.length() > 11)
            n.pairA[0] = settings.signedAt(5);
    }
    n.iso = isoOf(shot, settings);
    // Kinds 3 and 9 get no drive value, so it stays -1.
    if (reportedKind_ != 3 && reportedKind_ != 9) {
        if (r_.found(k1026))
            n.drive = static_cast<int16_t>(r_.half(k1026, v_.r1026, 2));
        else if (settings.length() > 7)
            n.drive = settings.signedAt(3);
    }
    if (settings.length() > 51 && n.has1029 && settings.at(25) != 0) {
        // Scales by 32 over settings element 25 and rounds: 1600 with 64 gives 800. It acts on the
        // value already multiplied for the scaled models. A result above 16 bits drops the record
        // rather than wrapping.
        const double scaled = std::trunc(double(n.focal[1]) / settings.at(25) * 32 + 0.5);
        if (scaled > 0xFFFF)
            n.has1029 = false;
        else
            n.focal[1] = static_cast<uint16_t>(scaled);
    }
    if (settings.length() > 9)
        n.flash = settings.signedAt(4);
    else if (r_.found(k1026))
        n.flash = static_cast<int16_t>(r_.half(k1026, v_.r1026, 0));
    n.modelId = r_.word(kModelId, v_.modelId, 0);
    // As a signed number, a negative id is one with its top bit set. Two exact ids count as well.
    n.lineFlag = r_.found(kModelId) &&
                 (n.modelId == 0x01140000 || n.modelId == 0x01668000 || static_cast<int32_t>(n.modelId) < 0);
    return n;
}

void HeapFileParse::WriteMakerNote(HeapRecords& run, const NoteValues& n)
{
    // Null marks a value the file lacks. The other pointers lead into n, the heap values and
    // locals of this function, so they must stay alive until the write at the end.
    qlMakerNoteValues values;
    values.modelName = full_.view.modelName;
    values.secondLine = n.lineFlag;
    values.pairA = n.hasPairA ? n.pairA : nullptr;
    // A record shorter than 12 bytes is left out, so the writer isn't handed a partial one.
    values.stitchData = r_.found(k1027) && r_.size(k1027) >= 12 ? v_.r1027 : nullptr;
    values.tag2Data = n.has1029 && r_.size(k1029) >= 8 ? reinterpret_cast<const uint8_t*>(n.focal) : nullptr;
    values.tag4 = shot_;
    values.orientation = r_.found(kImageInfo) ? &n.rotation : nullptr;
    values.value9 = n.drive != -1 ? &n.drive : nullptr;
    values.value15 = n.flash != -1 ? &n.flash : nullptr;
    values.tag1 = settings_;
    uint8_t tag15[32] = {};
    if (const uint8_t* c = r_.copy(k1033, kCopy1033)) {
        // The record may be shorter than 32 bytes; the rest of tag15 stays zero.
        std::memcpy(tag15, c, std::min<uint32_t>(32, r_.size(k1033)));
        values.tag15Data = tag15;
    }
    const uint32_t serial = r_.word(kSerial, v_.serial, 0);
    values.value14 = r_.found(kSerial) ? &serial : nullptr;
    values.value12 = n.iso ? &n.iso : nullptr;
    run.set(qlWriteMakerNoteProperties(out_.propertyOut3, false, values));
}

// The stream-3 records after the maker-note bundle, in the order of their ids.
void HeapFileParse::WriteHeapRecords(HeapRecords& run, const NoteValues& n)
{
    run.put(27, k1881, 4);
    run.put(28, k1882, 4);
    // Record 0x1081 goes out under id 29 for this group and under 130 for the other models, never
    // under both.
    const bool group29 = qlIsModelInGroup(modelName_, 29) != 0;
    if (group29)
        run.put(29, k1081);
    static constexpr Req kThrough42[] = {k1082, k1083, k1084, k0085, k1086, k1087, k1088,
                                         k1089, k108A, k108B, k108C, k108D, k108E};
    // The id comes from the position: k1082 is 30, k0085 is 33 and k108E is 42. Inserting or
    // moving an entry shifts the ids after it.
    for (size_t i = 0; i < std::size(kThrough42); ++i)
        run.put(static_cast<uint16_t>(30 + i), kThrough42[i]);
    run.put(58, kModelId);
    run.put(59, k1039);
    run.put(60, k183B);
    // A four-byte length that counts the terminator, then the text. "ABC" gives a length of 4 and
    // 8 bytes in all. ReadModelName has limited the maker to 62 characters, so the copy stays
    // inside makerModel.
    std::vector<uint8_t> maker(4 + makerLength_ + 1);
    const auto withTerminator = static_cast<uint32_t>(makerLength_ + 1);
    std::memcpy(maker.data(), &withTerminator, 4);
    std::memcpy(maker.data() + 4, v_.makerModel, makerLength_ + 1);
    run.data(128, maker.data(), static_cast<uint32_t>(maker.size()));
    if (!qlIsModelInGroup(modelName_, 13))
        run.put(129, k1033);
    if (!group29)
        run.put(130, k1081);
    run.put(131, k183E);
    run.put(132, k10AE, 2);
    run.put(133, k10B4, 2);
    run.put(134, k10B5);
    if (r_.found(kModelId) && static_cast<int32_t>(n.modelId) < 0)
        run.put(135, k1038);
    run.put(142, k003F);
    if (r_.found(k1028)) {
        // Half 3 becomes the upper part: halves 2 and 1 at positions 2 and 3 give 0x00010002.
        const uint32_t value = uint32_t(r_.half(k1028, v_.r1028, 3)) << 16 | r_.half(k1028, v_.r1028, 2);
        run.data(144, &value, 4);
    }
    // Starting value, replaced by the first two bytes of 0x10B4 when that record has them.
    uint16_t colourSpace = full_.view.imageKind == 1 ? 1 : 0xFFFF;
    const uint8_t* b4 = r_.copy(k10B4, kCopy10B4);
    if (b4 && r_.size(k10B4) >= 2)
        std::memcpy(&colourSpace, b4, 2);
    run.data(261, &colourSpace, 2);
    if (b4 && colourSpace == 2 && !n.lineFlag) {
        const uint16_t one = 1;
        run.data(258, &one, 2);
        run.data(260, &one, 2);
    }
    if (in_.payloads->iccLength)
        run.data(262, in_.payloads->iccProfile, in_.payloads->iccLength);
    if (in_.payloads->iimLength)
        run.data(263, in_.payloads->iimBlock, in_.payloads->iimLength);
}

// Stream 3: the maker-note bundle, then the heap's own records; its status is the parse's.
void HeapFileParse::WritePropertyRecords()
{
    if (!out_.propertyOut3)
        return;
    // Depends on the final reportedKind_ and on shot_ and settings_, so the filling steps must
    // come first.
    const NoteValues n = Notes();
    uint32_t err = 0;
    QllStream_Open(out_.propertyOut3, 3, &err);
    HeapRecords run(out_.propertyOut3, r_);
    // A failed open becomes the run's status, and the stream is then neither written nor closed.
    run.set(static_cast<int32_t>(err));
    if (err == 0) {
        WriteMakerNote(run, n);
        WriteHeapRecords(run, n);
        uint32_t ignored = 0;
        QllStream_Close(out_.propertyOut3, &ignored);
    }
    // Replaces the earlier status, including kExportNoShootingInfo from the JPEG fallback.
    status_ = run.status();
}

// Stream 2: the user comment as a runtime property, when the file has one.
void HeapFileParse::WriteUserComment()
{
    if (!out_.propertyOut2 || !out_.propertyOut2->write)
        return;
    const uint8_t* comment = r_.copy(kUserComment, kCopyUserComment);
    if (!comment)
        return;
    const uint32_t n = r_.size(kUserComment);
    // Twelve header bytes, two zero words and the length, precede the text. A comment of 5 bytes
    // makes a property of 17.
    std::vector<uint8_t> data(12 + n);
    const uint32_t header[3] = {0, 0, n};
    std::memcpy(data.data(), header, 12);
    std::memcpy(data.data() + 12, comment, n);
    uint32_t err = 0;
    QllStream_Open(out_.propertyOut2, 3, &err);
    if (err == 0) {
        err = static_cast<uint32_t>(qlWriteRuntimeProperty(out_.propertyOut2, qlrtt::kUserComment,
                                                           static_cast<uint32_t>(data.size()), data.data()));
        uint32_t ignored = 0;
        QllStream_Close(out_.propertyOut2, &ignored);
    }
    // An earlier error takes precedence over one from this stream.
    if (status_ == 0)
        status_ = static_cast<int32_t>(err);
}

}  // namespace

// Works from the view's size, aspect and colour flag, which must be set beforehand, and overwrites
// the view's resolutions.
void qlDeriveStoredGeometry(qlBaseFullViewProperties* f)
{
    f->view.xResolution = 186;
    f->view.yResolution = 180;
    f->storedYResolution = 180;
    f->storedWidth = f->view.width;
    const bool colour = f->view.isColour != 0;
    const float aspect = f->view.aspectRatio;
    // These pictures keep their height. The negated comparison also catches a NaN aspect, which
    // would otherwise reach the division. Small colour pictures count as square at 180; the rest
    // keep their aspect at 186.
    if (f->view.height <= 480 || !colour || !(aspect > 0) || !std::isfinite(aspect)) {
        f->storedHeight = f->view.height;
        if (colour && f->view.height <= 480) {
            f->storedAspectRatio = 1.0f;
            f->storedXResolution = 180;
        } else {
            f->storedAspectRatio = aspect;
            f->storedXResolution = 186;
        }
        return;
    }
    const double stored = std::trunc(double(f->view.height) / aspect);
    // Rounds down to a multiple of 8: height 1024 with aspect 0.95 gives 1077, stored as 1072.
    // 0xFFF8 is the largest such multiple in 16 bits.
    f->storedHeight = static_cast<uint16_t>(stored > 0xFFFF ? 0xFFF8 : (static_cast<uint32_t>(stored) & ~7u));
    f->storedAspectRatio = 1.0f;
    f->storedXResolution = 180;
}

void qlFillViewFromJpegFrame(const qlSofInfo& sof, bool oldModel, uint32_t fileLength, qlBaseViewProperties* view,
                             qlBaseFullViewProperties* fullView, qlBaseShootingProperties* shooting)
{
    // Without a frame, all three records stay as they were.
    if (!sof.found)
        return;
    qlBaseFullViewProperties& f = *fullView;
    f.view.imageKind = 2;
    // Old models get a fixed 640 by 480, whatever size the frame states.
    f.view.width = oldModel ? 640 : sof.width;
    f.view.height = oldModel ? 480 : sof.height;
    f.view.aspectRatio = 1.0f;
    f.view.xResolution = f.view.yResolution = 180;
    f.view.isColour = sof.components == 3;
    f.view.bitsPerSample = 8;
    f.view.bitsPerPixel = sof.components == 3 ? 24 : 8;
    const uint64_t pixels = uint64_t(f.view.width) * f.view.height;
    // 2.0 stands in when the pixel count or the file length is zero.
    f.fileBitsPerPixel = pixels && fileLength ? static_cast<float>(double(fileLength) * 8 / double(pixels)) : 2.0f;
    f.storageFormat = 1;
    f.storedWidth = f.view.width;
    f.storedHeight = f.view.height;
    f.storedAspectRatio = 1.0f;
    f.storedXResolution = f.storedYResolution = 180;
    f.reservedA = f.reservedB = f.reservedC = -1;
    f.rawLayout &= static_cast<uint8_t>(~3u);
    // Copies the whole view, model name included, so the thumbnail starts equal to the full
    // picture. For old models it is then cut to 80 by 60.
    std::memcpy(view, &f.view, sizeof *view);
    if (oldModel) {
        view->width = 80;
        view->height = 60;
        *shooting = qlUnknownShooting();
    }
}

int32_t qlParseHeapFile(const qlHeapParseInputs& in, const qlParseOutputs& out, uint8_t* kindOut)
{
    // Reset before any step can fail, so the movie record is defined on early returns too.
    if (out.movie)
        *out.movie = qlBaseMovieProperties{};
    // The steps below share this object and depend on their order. A return before Publish leaves
    // the view, picture and shooting outputs as the caller passed them.
    HeapFileParse parse(in, out, kindOut ? *kindOut : 0);
    if (const int32_t s = qlParseHeapObject(in.heap, parse.list()))
        return s;
    if (!parse.ReadModelName())
        return qlstatus::kExportBadFormat;
    parse.ReadGeneration();
    parse.FillThumbnailView();
    if (!parse.ReadShootingTime() || !parse.FillFullView())
        return qlstatus::kExportBadFormat;
    // Written only after FillFullView, which may have changed the kind to 9.
    if (kindOut)
        *kindOut = parse.reportedKind();
    parse.FillPictureAndShooting();
    parse.Publish();
    parse.WritePropertyRecords();
    parse.WriteUserComment();
    return parse.status();
}
