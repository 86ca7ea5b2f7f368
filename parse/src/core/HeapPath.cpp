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
    uint8_t imageFormat[8], imageInfo[28], r100A[2], r1804[4], fileNumber[4], timeStamp[12], r1026[6];
    uint8_t r1010[4], r1805[4], r1813[8], r1818[12], r1807[4], r1014[2];
    uint8_t r0805[32], imageType[32];
    uint8_t owner[32], makerModel[64];
    uint8_t serial[4], firmware[32], r1812[40];
    uint8_t r1029[8], r1027[12], r1028[8], shot[66], settings[92], modelId[4], r1039[8], r183B[4], r183D[40],
        r183E[4];
    void* copies[24];
};

enum Copy : uint8_t {
    kCopyUserComment, kCopy1033, kCopy1038, kCopy003F, kCopy1881, kCopy1882,
    kCopy1081, kCopy1082, kCopy1083, kCopy1084, kCopy0085, kCopy1086, kCopy1087, kCopy1088, kCopy1089,
    kCopy108A, kCopy108B, kCopy108C, kCopy108D, kCopy108E, kCopy10AE, kCopy10B4, kCopy10B5,
    kCopyCount
};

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

constexpr size_t kNoField = SIZE_MAX;
struct Row {
    uint16_t type;
    uint32_t size;
    size_t field;  // offset in HeapValues, or kNoField
};
#define FIELD(name) offsetof(HeapValues, name)
#define COPY(k) (offsetof(HeapValues, copies) + sizeof(void*) * (k))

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
static_assert(std::size(kRows) == kRequestCount && kRequestCount == 64);
static_assert(kCopyCount <= std::size(HeapValues{}.copies));

constexpr uint16_t kIsoTable[] = {6,   8,   10,  12,  16,   20,   25,   32,   40,   50,   64,
                                  80,  100, 125, 160, 200,  250,  320,  400,  500,  640,  800,
                                  1000, 1250, 1600, 2000, 2500, 3200, 4000, 5000, 6400};

// The request list and its destinations, freed (copies included) when the call ends.
class HeapRequests {
public:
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
    HeapRequests(const HeapRequests&) = delete;
    HeapRequests& operator=(const HeapRequests&) = delete;

    qlHeapRequest* list() { return list_; }
    HeapValues& v() { return *values_; }
    bool found(Req r) const { return list_[r].found != 0; }
    uint32_t size(Req r) const { return found(r) ? list_[r].size : 0; }
    void markAbsent(Req r) { list_[r].found = 0; }
    const qlHeapRequest& request(Req r) const { return list_[r]; }
    qlHeapRequest& request(Req r) { return list_[r]; }
    uint32_t word(Req r, const uint8_t* field, uint32_t k) const
    {
        uint32_t w = 0;
        if (found(r) && size(r) >= 4 * (k + 1))
            std::memcpy(&w, field + 4 * k, 4);
        return w;
    }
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
    const int64_t utc = int64_t(stamp) - int64_t(zone) > 0 ? int64_t(stamp) - int64_t(zone) : 0;
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return 0;
    parts.tm_isdst = -1;
    const std::time_t local = std::mktime(&parts);
    if (local == static_cast<std::time_t>(-1) || local < INT32_MIN || local > INT32_MAX)
        return 0;
    return static_cast<int32_t>(local);
}

uint16_t isoOf(const qlShortArray& shot, const qlShortArray& settings)
{
    if (settings.has(16) && settings.at(16) != 0 && settings.at(16) != 0x7FFF)
        return 0;
    if (!shot.atLeast(6) || shot.at(2) == 0)
        return 0;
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
        if (status_ != 0 || !r_.found(req))
            return;
        const qlHeapRequest& q = r_.request(req);
        const void* data = q.destination;
        if (kRows[req].size == 0)
            data = data ? *static_cast<void* const*>(data) : nullptr;
        uint32_t n = q.size;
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
    void set(int32_t s)
    {
        if (status_ == 0)
            status_ = s;
    }
    int32_t status() const { return status_; }

private:
    qllStream* stream_;
    const HeapRequests& r_;
    int32_t status_ = 0;
};

}  // namespace

void qlDeriveStoredGeometry(qlBaseFullViewProperties* f)
{
    f->view.xResolution = 186;
    f->view.yResolution = 180;
    f->storedYResolution = 180;
    f->storedWidth = f->view.width;
    const bool colour = f->view.isColour != 0;
    const float aspect = f->view.aspectRatio;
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
    f->storedHeight = static_cast<uint16_t>(stored > 0xFFFF ? 0xFFF8 : (static_cast<uint32_t>(stored) & ~7u));
    f->storedAspectRatio = 1.0f;
    f->storedXResolution = 180;
}

void qlFillViewFromJpegFrame(const qlSofInfo& sof, bool oldModel, uint32_t fileLength, qlBaseViewProperties* view,
                             qlBaseFullViewProperties* fullView, qlBaseShootingProperties* shooting)
{
    if (!sof.found)
        return;
    qlBaseFullViewProperties& f = *fullView;
    f.view.imageKind = 2;
    f.view.width = oldModel ? 640 : sof.width;
    f.view.height = oldModel ? 480 : sof.height;
    f.view.aspectRatio = 1.0f;
    f.view.xResolution = f.view.yResolution = 180;
    f.view.isColour = sof.components == 3;
    f.view.bitsPerSample = 8;
    f.view.bitsPerPixel = sof.components == 3 ? 24 : 8;
    const uint64_t pixels = uint64_t(f.view.width) * f.view.height;
    f.fileBitsPerPixel = pixels && fileLength ? static_cast<float>(double(fileLength) * 8 / double(pixels)) : 2.0f;
    f.storageFormat = 1;
    f.storedWidth = f.view.width;
    f.storedHeight = f.view.height;
    f.storedAspectRatio = 1.0f;
    f.storedXResolution = f.storedYResolution = 180;
    f.reservedA = f.reservedB = f.reservedC = -1;
    f.rawLayout &= static_cast<uint8_t>(~3u);
    std::memcpy(view, &f.view, sizeof *view);
    if (oldModel) {
        view->width = 80;
        view->height = 60;
        *shooting = qlUnknownShooting();
    }
}

int32_t qlParseHeapFile(const qlHeapParseInputs& in, const qlParseOutputs& out, uint8_t* kindOut)
{
    if (out.movie)
        *out.movie = qlBaseMovieProperties{};
    uint8_t reportedKind = kindOut ? *kindOut : 0;
    HeapRequests r;
    HeapValues& v = r.v();
    if (const int32_t s = qlParseHeapObject(in.heap, r.list()))
        return s;

    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBasePictureProperties picture{};
    picture.fileNumber = 0xFFFFFFFF;
    qlBaseShootingProperties shooting = qlUnknownShooting();
    if (out.view)
        view = *out.view;
    if (out.fullView)
        full = *out.fullView;

    // Maker and model: a maker text, its terminator, then the model text.
    if (!r.found(kMakerModel) || r.size(kMakerModel) == 0)
        return qlstatus::kExportBadFormat;
    const uint32_t mmSize = r.size(kMakerModel);
    v.makerModel[mmSize - 1] = 0;
    const size_t makerLength = strnlen(reinterpret_cast<const char*>(v.makerModel), mmSize);
    if (makerLength >= 63)
        return qlstatus::kExportBadFormat;
    const char* model = makerLength + 1 < mmSize ? reinterpret_cast<const char*>(v.makerModel) + makerLength + 1 : "";
    const size_t modelLength = std::strlen(model);
    char modelName[32] = {};
    if (modelLength <= 31) {
        std::memcpy(modelName, model, modelLength);
    } else {
        std::memcpy(modelName, model, 28);
        std::memcpy(modelName + 28, "...", 4);
    }
    std::memcpy(full.view.modelName, modelName, 32);
    std::memcpy(view.modelName, modelName, 32);

    const bool oldModel = qlmodels::isOldModel(modelName);
    const bool firstGeneration = qlmodels::isFirstGeneration(modelName);
    if (r.found(kFirmware) && std::strncmp(reinterpret_cast<const char*>(v.firmware), "Firmware", 8) != 0) {
        r.markAbsent(kShot);
        r.markAbsent(kSettings);
    }
    const qlShortArray shot = r.shorts(kShot, v.shot);
    const qlShortArray settings = r.shorts(kSettings, v.settings);
    const qlSofInfo& sof = *in.sof;
    const qlJfifInfo& jfif = *in.jfif;

    // The view record: the file's thumbnail.
    const uint8_t kindAtStart = reportedKind;
    if (kindAtStart == qlimagekind::kHeapJpeg) {
        if (sof.found && sof.width <= 96 && sof.height <= 95) {
            view.imageKind = 2;
            view.isColour = sof.components == 3;
            view.bitsPerSample = 8;
            view.bitsPerPixel = sof.components == 3 ? 24 : 8;
            view.width = sof.width;
            view.height = sof.height;
            if (jfif.found && jfif.units == 1) {
                view.xResolution = jfif.xDensity;
                view.yResolution = jfif.yDensity;
                view.aspectRatio = jfif.xDensity ? float(jfif.yDensity) / float(jfif.xDensity) : 1.0f;
            } else {
                view.xResolution = view.yResolution = 180;
                view.aspectRatio = 1.0f;
            }
        } else {
            view.imageKind = 0;
        }
    } else if (kindAtStart == qlimagekind::kTiffRaw && in.tiffRaw->photometricKnown) {
        if (firstGeneration || !out.view) {
            view.imageKind = 3;
            view.isColour = in.tiffRaw->isRgb ? 1 : 0;
            view.bitsPerSample = 8;
            view.bitsPerPixel = view.isColour ? 24 : 8;
            view.width = in.tiffRaw->width;
            view.height = in.tiffRaw->height;
            view.aspectRatio = 0.96610165f;
            view.xResolution = 186;
            view.yResolution = 180;
        } else {
            view.imageKind = 0;
            if (r.found(k183D)) {
                view.imageKind = static_cast<uint8_t>(r.word(k183D, v.r183D, 1));
                view.bitsPerSample = static_cast<uint8_t>(r.word(k183D, v.r183D, 2));
                view.bitsPerPixel = static_cast<uint8_t>(r.word(k183D, v.r183D, 3));
                view.isColour = static_cast<uint8_t>(r.word(k183D, v.r183D, 4));
                view.width = static_cast<uint16_t>(r.word(k183D, v.r183D, 5));
                view.height = static_cast<uint16_t>(r.word(k183D, v.r183D, 6));
                view.aspectRatio = static_cast<float>(r.word(k183D, v.r183D, 7));
                view.xResolution = static_cast<uint16_t>(r.word(k183D, v.r183D, 8));
                view.yResolution = static_cast<uint16_t>(r.word(k183D, v.r183D, 9));
            }
        }
    } else {
        view.imageKind = 0;
    }

    if (!r.found(kTimeStamp))
        return qlstatus::kExportBadFormat;
    picture.shootingTime = localTimeOf(r.word(kTimeStamp, v.timeStamp, 0), r.word(kTimeStamp, v.timeStamp, 1));

    int32_t status = 0;
    bool shootingKnown = true;
    const uint32_t format = r.word(kImageFormat, v.imageFormat, 0);
    const uint16_t formatHigh = static_cast<uint16_t>(format >> 16);
    const bool haveGeometry = r.found(kImageFormat) && r.found(kImageInfo);
    const bool knownFormat = formatHigh >= 1 && formatHigh <= 3;
    if (!haveGeometry || !knownFormat) {
        if (!haveGeometry && !oldModel)
            return qlstatus::kExportBadFormat;
        qlFillViewFromJpegFrame(sof, oldModel, in.fileLength, &view, &full, &shooting);
        status = qlstatus::kExportNoShootingInfo;
        shootingKnown = false;
    } else {
        const uint32_t componentDepth = r.word(kImageInfo, v.imageInfo, 4);
        uint8_t imageKind = formatHigh == 1 ? 2 : formatHigh == 2 ? 1 : 3;
        if (formatHigh == 3 && componentDepth == 16) {
            imageKind = 9;
            reportedKind = 9;
        }
        qlBaseFullViewProperties& f = full;
        f.view.imageKind = imageKind;
        f.rawLayout &= static_cast<uint8_t>(~1u);
        f.reservedA = f.reservedB = f.reservedC = -1;
        if (imageKind == 9) {
            f.view.width = in.tiffRaw->width;
            f.view.height = in.tiffRaw->height;
        } else {
            f.view.width = static_cast<uint16_t>(r.word(kImageInfo, v.imageInfo, 0));
            f.view.height = static_cast<uint16_t>(r.word(kImageInfo, v.imageInfo, 1));
        }
        const uint64_t pixels = uint64_t(f.view.width) * f.view.height;
        if (imageKind == 1 || pixels == 0 || in.fileLength == 0)
            f.fileBitsPerPixel = r.real(kImageFormat, v.imageFormat, 1);
        else
            f.fileBitsPerPixel = static_cast<float>(double(in.fileLength) * 8 / double(pixels));
        f.view.aspectRatio = r.real(kImageInfo, v.imageInfo, 2);
        f.view.bitsPerPixel = static_cast<uint8_t>(r.word(kImageInfo, v.imageInfo, 5));
        const uint32_t colourWord = r.word(kImageInfo, v.imageInfo, 6);
        f.view.isColour = static_cast<uint8_t>(colourWord);
        f.view.bitsPerSample = f.view.isColour ? static_cast<uint8_t>(componentDepth) : 8;
        static constexpr uint8_t kStorage[] = {1, 2, 3};
        const uint16_t formatLow = static_cast<uint16_t>(format);
        f.storageFormat = formatLow < 3 ? kStorage[formatLow] : formatLow == 3 ? (f.view.isColour ? 1 : 3) : 2;
        const bool bit1 = ((colourWord >> 8) & 0xFF) != 0;
        f.rawLayout = static_cast<uint8_t>((f.rawLayout & ~2u) | (bit1 ? 2u : 0u));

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
        if (reportedKind == 3 || imageKind == 1 || imageKind == 9) {
            if (firstGeneration && imageKind != 9)
                qlDeriveStoredGeometry(&f);
            else
                plainGeometry();
        } else if (!sof.found) {
            setResolutions(f, 180, 180);
            f.storedWidth = f.view.width;
            f.storedHeight = f.view.height;
            f.storedAspectRatio = 1.0f;
            f.rawLayout &= static_cast<uint8_t>(~2u);
        } else if ((f.view.isColour && sof.components != 3) || (!f.view.isColour && sof.components != 1)) {
            f.storedWidth = sof.width;
            f.storedHeight = sof.height;
            f.storedAspectRatio = 1.0f;
            f.rawLayout &= static_cast<uint8_t>(~2u);
            setResolutions(f, 180, 180);
        } else if (bit1) {
            qlDeriveStoredGeometry(&f);
        } else {
            f.storedWidth = f.view.width;
            f.storedHeight = f.view.height;
            f.storedAspectRatio = f.view.aspectRatio;
            if (jfif.found && jfif.units == 1)
                setResolutions(f, jfif.xDensity, jfif.yDensity);
            else
                setResolutions(f, 180, 180);
        }
    }
    if (kindOut)
        *kindOut = reportedKind;

    if (shootingKnown) {
        picture.fileNumber = r.found(kFileNumber) ? r.word(kFileNumber, v.fileNumber, 0) : 0xFFFFFFFF;
        if (r.found(kOwner))
            qlCopyTextField(picture.ownerName, 32, v.owner, r.size(kOwner));
        if (r.found(kImageType))
            qlCopyTextField(picture.imageTypeText, 32, v.imageType, r.size(kImageType));

        if (r.found(k1818)) {
            shooting.apertureValue = r.real(k1818, v.r1818, 2);
            shooting.shutterSpeedValue = r.real(k1818, v.r1818, 1);
            shooting.exposureBias = r.real(k1818, v.r1818, 0);
        } else if (shot.length() > 13) {
            shooting.apertureValue = shot.at(4) == 0x8000 ? -1.0f : shot.signedAt(4) / 32.0f;
            shooting.shutterSpeedValue = shot.signedAt(5) / 32.0f;
            shooting.exposureBias = shot.signedAt(6) / 32.0f;
        }
        if (r.found(k1813))
            shooting.flashOutput = r.real(k1813, v.r1813, 0);
        else if (shot.length() > 27)
            shooting.flashOutput = shot.at(13) / 32.0f;
        if (settings.length() > 5)
            shooting.settingsWord = settings.signedAt(2);
        else if (r.found(k1805))
            shooting.settingsWord = static_cast<int16_t>(r.word(k1805, v.r1805, 0) / 100);
        if (r.found(k1026)) {
            shooting.settingsMode = r.half(k1026, v.r1026, 1) == 1 ? 1 : 0;
        } else if (settings.length() > 3) {
            const uint16_t mode = settings.at(1);
            shooting.settingsMode = mode == 1 ? 1
                                    : mode == 2 && !qlmodels::isHeapSettingsModeException(modelName) ? 0
                                                                                                      : 0xFF;
        }
    }

    if (out.view)
        *out.view = view;
    if (out.fullView)
        *out.fullView = full;
    if (out.picture)
        *out.picture = picture;
    if (out.shooting)
        *out.shooting = shooting;
    if (!out.shooting && status == qlstatus::kExportNoShootingInfo)
        status = 0;

    // Values for the property records.
    uint16_t focal[4] = {};
    bool has1029 = r.found(k1029);
    std::memcpy(focal, v.r1029, sizeof focal);
    if (has1029 && qlmodels::isScaledFocalLengthModel(modelName))
        focal[1] = static_cast<uint16_t>(focal[1] * 32);
    const qlOrientationInfo rotation{static_cast<int32_t>(r.word(kImageInfo, v.imageInfo, 3)), 0};
    int16_t pairA[2] = {};
    bool hasPairA = r.found(k1010);
    if (hasPairA) {
        std::memcpy(pairA, v.r1010, 4);
    } else if (shot.present()) {
        hasPairA = true;
        if (shot.at(9) != 0) {
            pairA[0] = 1;
            pairA[1] = static_cast<int16_t>(shot.at(9) - 1);
        }
        if (settings.length() > 11)
            pairA[0] = settings.signedAt(5);
    }
    const uint16_t iso = isoOf(shot, settings);
    int16_t drive = -1;
    if (reportedKind != 3 && reportedKind != 9) {
        if (r.found(k1026))
            drive = static_cast<int16_t>(r.half(k1026, v.r1026, 2));
        else if (settings.length() > 7)
            drive = settings.signedAt(3);
    }
    if (settings.length() > 51 && has1029 && settings.at(25) != 0) {
        const double scaled = std::trunc(double(focal[1]) / settings.at(25) * 32 + 0.5);
        if (scaled > 0xFFFF)
            has1029 = false;
        else
            focal[1] = static_cast<uint16_t>(scaled);
    }
    int16_t flash = -1;
    if (settings.length() > 9)
        flash = settings.signedAt(4);
    else if (r.found(k1026))
        flash = static_cast<int16_t>(r.half(k1026, v.r1026, 0));

    const uint32_t modelId = r.word(kModelId, v.modelId, 0);
    const bool lineFlag =
        r.found(kModelId) && (modelId == 0x01140000 || modelId == 0x01668000 || static_cast<int32_t>(modelId) < 0);

    if (out.propertyOut3) {
        uint32_t err = 0;
        QllStream_Open(out.propertyOut3, 3, &err);
        HeapRecords run(out.propertyOut3, r);
        run.set(static_cast<int32_t>(err));
        if (err == 0) {
            qlMakerNoteValues values;
            values.modelName = full.view.modelName;
            values.secondLine = lineFlag;
            values.pairA = hasPairA ? pairA : nullptr;
            values.stitchData = r.found(k1027) && r.size(k1027) >= 12 ? v.r1027 : nullptr;
            values.tag2Data = has1029 && r.size(k1029) >= 8 ? reinterpret_cast<const uint8_t*>(focal) : nullptr;
            values.tag4 = shot;
            values.orientation = r.found(kImageInfo) ? &rotation : nullptr;
            values.value9 = drive != -1 ? &drive : nullptr;
            values.value15 = flash != -1 ? &flash : nullptr;
            values.tag1 = settings;
            uint8_t tag15[32] = {};
            if (const uint8_t* c = r.copy(k1033, kCopy1033)) {
                std::memcpy(tag15, c, std::min<uint32_t>(32, r.size(k1033)));
                values.tag15Data = tag15;
            }
            const uint32_t serial = r.word(kSerial, v.serial, 0);
            values.value14 = r.found(kSerial) ? &serial : nullptr;
            values.value12 = iso ? &iso : nullptr;
            run.set(qlWriteMakerNoteProperties(out.propertyOut3, false, values));

            run.put(27, k1881, 4);
            run.put(28, k1882, 4);
            const bool group29 = qlIsModelInGroup(modelName, 29) != 0;
            if (group29)
                run.put(29, k1081);
            static constexpr Req kThrough42[] = {k1082, k1083, k1084, k0085, k1086, k1087, k1088,
                                                 k1089, k108A, k108B, k108C, k108D, k108E};
            for (size_t i = 0; i < std::size(kThrough42); ++i)
                run.put(static_cast<uint16_t>(30 + i), kThrough42[i]);
            run.put(58, kModelId);
            run.put(59, k1039);
            run.put(60, k183B);
            std::vector<uint8_t> maker(4 + makerLength + 1);
            const auto withTerminator = static_cast<uint32_t>(makerLength + 1);
            std::memcpy(maker.data(), &withTerminator, 4);
            std::memcpy(maker.data() + 4, v.makerModel, makerLength + 1);
            run.data(128, maker.data(), static_cast<uint32_t>(maker.size()));
            if (!qlIsModelInGroup(modelName, 13))
                run.put(129, k1033);
            if (!group29)
                run.put(130, k1081);
            run.put(131, k183E);
            run.put(132, k10AE, 2);
            run.put(133, k10B4, 2);
            run.put(134, k10B5);
            if (r.found(kModelId) && static_cast<int32_t>(modelId) < 0)
                run.put(135, k1038);
            run.put(142, k003F);
            if (r.found(k1028)) {
                const uint32_t value = uint32_t(r.half(k1028, v.r1028, 3)) << 16 | r.half(k1028, v.r1028, 2);
                run.data(144, &value, 4);
            }
            uint16_t colourSpace = full.view.imageKind == 1 ? 1 : 0xFFFF;
            const uint8_t* b4 = r.copy(k10B4, kCopy10B4);
            if (b4 && r.size(k10B4) >= 2)
                std::memcpy(&colourSpace, b4, 2);
            run.data(261, &colourSpace, 2);
            if (b4 && colourSpace == 2 && !lineFlag) {
                const uint16_t one = 1;
                run.data(258, &one, 2);
                run.data(260, &one, 2);
            }
            if (in.payloads->iccLength)
                run.data(262, in.payloads->iccProfile, in.payloads->iccLength);
            if (in.payloads->iimLength)
                run.data(263, in.payloads->iimBlock, in.payloads->iimLength);
            uint32_t ignored = 0;
            QllStream_Close(out.propertyOut3, &ignored);
        }
        status = run.status();
    }

    if (out.propertyOut2 && out.propertyOut2->write) {
        const uint8_t* comment = r.copy(kUserComment, kCopyUserComment);
        if (comment) {
            const uint32_t n = r.size(kUserComment);
            std::vector<uint8_t> data(12 + n);
            const uint32_t header[3] = {0, 0, n};
            std::memcpy(data.data(), header, 12);
            std::memcpy(data.data() + 12, comment, n);
            uint32_t err = 0;
            QllStream_Open(out.propertyOut2, 3, &err);
            if (err == 0) {
                err = static_cast<uint32_t>(
                    qlWriteRuntimeProperty(out.propertyOut2, qlrtt::kUserComment, static_cast<uint32_t>(data.size()),
                                           data.data()));
                uint32_t ignored = 0;
                QllStream_Close(out.propertyOut2, &ignored);
            }
            if (status == 0)
                status = static_cast<int32_t>(err);
        }
    }
    return status;
}
