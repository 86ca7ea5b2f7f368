/*
 * Answers a develop request either from a picture embedded in the RAW file or through the adapter
 * of the camera family. DevelopEx is the entry: it puts a progress stage before the output,
 * chooses the path by type, writes the resulting size back into the region and prefixes the
 * status. The family path may add a BMP writer and, for small sizes of kind-15 files, a memory
 * stream that is resized and cut afterwards. Stages made on the way are disposed of before
 * returning.
 */
#include "LbDevelop.h"

#include <algorithm>
#include <vector>

#include "DevBmpStages.h"
#include "DevStage.h"
#include "LbEmbedded.h"
#include "LbFamilyAdapter.h"
#include "LbOutsideCalls.h"
#include "LbOwnerMemStream.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "streams/qlStreams.h"

namespace devlibb {

namespace {

// Scales are fractions of 4096, so 512 asks for one eighth.
constexpr int32_t kFullScale = 4096;
constexpr int32_t kEighthScale = 512;

// The product is formed in 64 bits and the remainder dropped: 6000 at scale 512 gives 750.
int32_t Scaled(int32_t size, int32_t scale)
{
    return int32_t(int64_t(size) * scale / kFullScale);
}

// The output size by format: bytes a pixel of the rows a develop writes.
uint32_t BytesPerPixel(uint8_t format)
{
    return format == 7 ? 6 : 3;
}

// The 1/8 develop of a kind-15 file resized to the asked scale and cut to the region.
int32_t WriteRegionFromEighth(qllStream* eighth, int32_t ew, int32_t eh, const qlDevT_Dimension& region, int32_t w,
                              int32_t h, uint8_t format, qllStream* output)
{
    const uint32_t bpp = BytesPerPixel(format);
    const uint64_t wholeBytes = uint64_t(w) * uint64_t(h) * bpp;
    // Refuses a result above 1 GiB, and a memory stream holding fewer bytes than the eighth-size
    // picture needs, which would otherwise be read past its end.
    if (wholeBytes > 0x40000000 || qlGetMemStreamLength(eighth) < uint64_t(ew) * eh * bpp)
        return kNoMemory;
    std::vector<uint8_t> whole;
    try {
        whole.resize(size_t(wholeBytes));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const auto* small = static_cast<const uint8_t*>(qlGetMemStreamBuffer(eighth));
    // At exactly one eighth the sizes agree and the rows are copied without resampling.
    if (ew == w && eh == h)
        std::copy(small, small + wholeBytes, whole.begin());
    else if (format == 7)
        qlResample12BitRgb(reinterpret_cast<uint16_t*>(whole.data()), w, h, reinterpret_cast<const uint16_t*>(small),
                           ew, eh);
    else
        qlResample8BitRgb(whole.data(), w, h, small, ew, eh);
    // Opened only now, so the failures above leave the output untouched.
    qllStatus s = 0;
    qlStreamOpen(output, QLL_OPEN_WRITE, &s);
    if (s != 0)
        return s;
    // A region edge outside the image is kept inside it.
    const int32_t top = std::clamp(region.top, 0, h - 1);
    const int32_t left = std::clamp(region.left, 0, w - 1);
    // The clamped edges leave at least one row and column available: 100 rows asked from row 20 of
    // an 80-row picture become 60.
    const int32_t rows = std::min(region.height, h - top);
    const int32_t columns = std::min(region.width, w - left);
    for (int32_t i = 0; i < rows && s == 0; ++i)
        qlWriteExact(output, whole.data() + (size_t(top + i) * w + left) * bpp, uint32_t(columns) * bpp, kLibraryBase,
                     &s);
    // The output is closed even after a failed write, and the write's error takes precedence over
    // that of the close.
    qllStatus closed = 0;
    qlStreamClose(output, &closed);
    return s != 0 ? s : closed;
}

}  // namespace

// Right and bottom are inclusive and measured at the asked scale; both must be nonzero for the
// region to count. A width of 4000 at scale 2048 gives 2000, so right is held to 1999, and left
// 100 yields 1900 columns. The limits are written back into r.
void qlOutputSizeOfRegion(qlDevT_Dimension* r, int32_t w, int32_t h, int32_t* width, int32_t* height)
{
    if (r->right != 0 && r->bottom != 0) {
        r->right = std::min(r->right, std::max(Scaled(w, r->scale) - 1, 0));
        r->bottom = std::min(r->bottom, std::max(Scaled(h, r->scale) - 1, 0));
        *width = r->right - r->left + 1;
        *height = r->bottom - r->top + 1;
    } else {
        *width = Scaled(w, r->scale);
        *height = Scaled(h, r->scale);
    }
    *width = std::max(*width, 1);
    *height = std::max(*height, 1);
}

// True if the embedded picture can stand in for a develop at one eighth: the whole image is asked
// for, the adapter's comparison answers 1, and the preview is at least as large as the result, so
// it need not be enlarged.
bool qlEmbeddedImageSuffices(qlDevT_RAWObject* o, int32_t type, const qlDevT_Dimension& region, int32_t pw,
                             int32_t ph, int32_t* width, int32_t* height)
{
    if (!o->created)
        return false;
    const qlDevT_FamilyAdapter* a = qlFamilyAdapterOf(o->family);
    if (a == nullptr || a->Compare(o, &o->atCapture, &o->reflected, 0) != 1)
        return false;
    if (type == 1 || type == 3 || region.scale != kEighthScale)
        return false;
    const int32_t tw = ImageWidth(*o) >> 3;
    const int32_t th = int32_t(int64_t(ImageHeight(*o)) * kEighthScale / kFullScale);
    if (tw < 16 || th < 16 || (region.right != 0 && region.bottom != 0) || pw < tw || ph < th)
        return false;
    *width = tw;
    *height = th;
    // The size is set before the family is tested, so callers must go by the return value and not
    // by width and height.
    return o->family >= 4 && o->family <= 7;
}

int32_t qlDevelopThroughFamily(qlDevT_RAWObject* o, int32_t type, uint8_t format, qlDevT_Dimension* region,
                               qllStream* output)
{
    const int32_t w = ImageWidth(*o), h = ImageHeight(*o);
    // A copy, so that the output's format and size do not change the object's own view.
    qlBaseViewProperties d = o->fullView.view;
    d.imageKind = format;
    int32_t ow = 0, oh = 0;
    // These two types have a fixed size whatever the region asks.
    if (type == 1 || type == 3) {
        ow = o->family == 2 ? 168 : 160;
        oh = o->family == 2 ? 112 : 120;
    } else {
        qlOutputSizeOfRegion(region, w, h, &ow, &oh);
    }
    // The size is reported before the format is checked, so region is changed even for a format
    // that is then refused.
    region->width = ow;
    region->height = oh;
    d.width = uint16_t(ow);
    d.height = uint16_t(oh);
    d.xResolution = o->fullView.storedXResolution;
    d.yResolution = o->fullView.storedYResolution;
    if (format == 9)
        d.bitsPerSample = 16, d.bitsPerPixel = 48;
    if (format == 13 || format == 14)
        d.bitsPerSample = 8, d.bitsPerPixel = 24;

    switch (format) {
    case 2:
    case 3:
    case 5:
    case 8:
    case 9: return 1;
    case 4:
    case 7:
    case 13:
    case 14: break;
    default: return kNotSupported;
    }
    qllStream* target = output;
    qllStream* bmp = nullptr;
    uint8_t rows = format;
    // For BMP the family delivers format 4 rows and the writer stage turns them into the file.
    if (format == 13 || format == 14) {
        int32_t status = 0;
        if ((bmp = devlib::qlDevCreateBmpWriterStage(output, &d, format == 14, &status, 1)) == nullptr)
            return status;
        target = bmp;
        rows = 4;
    }
    const qlDevT_FamilyAdapter* a = qlFamilyAdapterOf(o->family);
    if (a == nullptr) {
        // bmp is null for formats 4 and 7, so disposing has to accept null here and at the end.
        devlib::qlDevDisposeBmpWriterStage(bmp);
        return kNotSupported;
    }

    // Kind-15 files at one eighth or less are developed at exactly one eighth and then reduced, as
    // long as no fixed-size type is asked.
    const bool eighth = o->fullView.view.imageKind == 15 && region->scale <= kEighthScale && type != 1 && type != 3;
    int32_t status = 0;
    if (!eighth) {
        status = a->Develop(o, &o->reflected, type, rows, region, target);
        // Whatever clickWB holds after the develop is carried over to edit, even if the develop
        // failed.
        o->edit.clickWB = o->reflected.clickWB;
    } else {
        // Keeps the region with the width and height set above; WriteRegionFromEighth cuts to
        // these.
        const qlDevT_Dimension asked = *region;
        const int32_t sw = std::max(Scaled(w, asked.scale), 1), sh = std::max(Scaled(h, asked.scale), 1);
        const int32_t ew = std::max(Scaled(w, kEighthScale), 1), eh = std::max(Scaled(h, kEighthScale), 1);
        // Room for the rows and 1024 bytes more: 6000 x 4000 with 3 bytes a pixel gives 750 * 500
        // * 3 + 1024 = 1126024. The 1 GiB limit also makes the cast to 32 bits lossless.
        const uint64_t capacity = uint64_t(ew) * eh * BytesPerPixel(rows) + 1024;
        qllStream* memory = capacity <= 0x40000000 ? qlCreateOwnerMemStream(output, uint32_t(capacity),
                                                                             QLL_PROGRESS_EVERY_STEP, 0,
                                                                             "pixmap Buffer Strm")
                                                   : nullptr;
        if (memory == nullptr) {
            devlib::qlDevDisposeBmpWriterStage(bmp);
            return kErrNoMemory;
        }
        // No edges, only the scale: the whole image is developed, and the region is cut later from
        // the resized copy.
        qlDevT_Dimension whole{0, 0, 0, 0, kEighthScale, 0, 0};
        status = a->Develop(o, &o->reflected, type, rows, &whole, memory);
        o->edit.clickWB = o->reflected.clickWB;
        *region = asked;
        if (status == 0)
            status = WriteRegionFromEighth(qlOwnerMemStreamMemory(memory), ew, eh, asked, sw, sh, rows, target);
        qlDisposeOwnerMemStream(memory);
    }
    devlib::qlDevDisposeBmpWriterStage(bmp);
    return status;
}

int32_t DevelopEx(qlDevT_RAWObject* o, int32_t type, uint8_t format, qlDevT_Dimension* region, qllStream* output)
{
    // Type 3 is handled as 1 and type 6 as 2, so the switch below needs no cases for them.
    if (type == 3)
        type = 1;
    if (type == 6)
        type = 2;
    int32_t status = 0;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return Prefixed(status);
    // Without a region the whole image is developed at full scale, and the caller does not learn
    // the resulting size.
    qlDevT_Dimension local{0, 0, 0, 0, kFullScale, 0, 0};
    if (region == nullptr)
        region = &local;
    if (o == nullptr) {
        devlib::qlDevDisposeProgressStage(progress);
        return kBadValue;
    }
    // Both start at 0; a preview size left there fails the test for the embedded picture, which
    // needs at least 16 x 16.
    uint16_t pw = 0, ph = 0;
    HeaderValue16(*o, 134, 6, &pw);
    HeaderValue16(*o, 134, 8, &ph);
    int32_t previewWidth = pw, previewHeight = ph;
    if (o->fullView.view.imageKind == 15) {
        int32_t lw = 0, lh = 0;
        // For kind 15 the size given by the parse library replaces the one from the header, but
        // only if the call succeeds.
        if (ParseGetLCDDataFromTiffRAW(o->source, &lw, &lh, nullptr) == 0)
            previewWidth = lw, previewHeight = lh;
    }
    int32_t tw = 0, th = 0;
    switch (type) {
    case 0:
    case 1:
    case 2:
        if (qlEmbeddedImageSuffices(o, type, *region, previewWidth, previewHeight, &tw, &th)) {
            status = qlWriteEmbeddedImageScaled(o->source, output, format, tw, th);
            region->width = tw;
            region->height = th;
        } else {
            status = qlDevelopThroughFamily(o, type, format, region, progress);
        }
        break;
    case 4:
    case 5:
        status = type == 5 ? qlWriteEmbeddedAsDcf(o, format, progress) : qlWriteEmbeddedJpeg(o, format, progress);
        // The embedded picture is not scaled here, so the preview's size is reported, whatever the
        // status.
        region->width = previewWidth;
        region->height = previewHeight;
        break;
    case 7:
        status = qlWriteEmbeddedImageScaled(o->source, progress, format, 160, 120);
        region->width = 160;
        region->height = 120;
        break;
    default:
        // Negative types take the family path without trying the embedded picture; other unknown
        // types are refused.
        status = type < 0 ? qlDevelopThroughFamily(o, type, format, region, progress) : kBadValue;
        break;
    }
    devlib::qlDevDisposeProgressStage(progress);
    return Prefixed(status);
}

}  // namespace devlibb
