#include "RefusedPair.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "DibHeader.h"
#include "GlobalMemory.h"
#include "Projection.h"
#include "qlproc.h"

namespace stitchkit {

namespace {

// Mean difference per byte below which two copies are one picture: a copy read again from
// another file of the same picture differs by its compression alone.
constexpr double kSamePictureMeanDifference = 2.0;

signed char GoOn(unsigned short, unsigned long, unsigned short, tagPOINT**, tagRECT, unsigned short,
                 unsigned short, unsigned long, unsigned long)
{
    return 1;
}

// The header of a packed 24-bit DIB whose block holds all its rows; null for anything else.
const BITMAPINFOHEADER* Header24(unsigned long dib)
{
    if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header || header->biBitCount != 24 || header->biWidth <= 0 || header->biHeight == 0 ||
        header->biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const uint64_t needed = uint64_t(header->biSize) + uint64_t(header->biClrUsed) * 4 +
                            DibRowBytesWide(uint64_t(header->biWidth), 24) * uint64_t(std::abs(int64_t(header->biHeight)));
    return GlobalSize(dib) >= needed ? header : nullptr;
}

}  // namespace

std::optional<RefusedPair> FindRefusedPair()
{
    tagQLPROC_JOINT joint{};
    if (QLPROC_GetRefusedJoint(&joint) != QLPROC_OK)
        return std::nullopt;
    RefusedPair pair;
    pair.first = std::min(joint.wFstImg, joint.wSndImg) + 1;
    pair.second = std::max(joint.wFstImg, joint.wSndImg) + 1;
    pair.placed = joint.wFstImg;
    pair.registered = joint.wSndImg;
    if (joint.chCause == QLDEF_CAUSE_RING_OPEN) {
        pair.cause = Refusal::RingOpen;
        // Every pair of a ring that cannot close was joined and keeps its pan.
        tagQLPROC_JOINT each{};
        for (unsigned long i = 0; QLPROC_GetJoint(i, &each) == QLPROC_OK; ++i)
            pair.ringTurn += each.dbPan;
        pair.ringTurn = std::fabs(pair.ringTurn);
    }
    return pair;
}

bool IsSamePicture(unsigned long dibA, unsigned long dibB)
{
    const BITMAPINFOHEADER* a = Header24(dibA);
    const BITMAPINFOHEADER* b = Header24(dibB);
    bool same = false;
    if (a && b && a->biWidth == b->biWidth && a->biHeight == b->biHeight) {
        const auto* pa = reinterpret_cast<const unsigned char*>(a) + a->biSize + a->biClrUsed * 4;
        const auto* pb = reinterpret_cast<const unsigned char*>(b) + b->biSize + b->biClrUsed * 4;
        const size_t rowBytes = size_t(a->biWidth) * 3;
        const size_t stride = DibRowBytes(uint32_t(a->biWidth), 24);
        const size_t rows = size_t(std::abs(int64_t(a->biHeight)));
        double sum = 0;
        for (size_t y = 0; y < rows; ++y)
            for (size_t x = 0; x < rowBytes; ++x)
                sum += std::abs(int(pa[y * stride + x]) - int(pb[y * stride + x]));
        same = sum / double(rowBytes * rows) < kSamePictureMeanDifference;
    }
    return same;
}

Refusal ExplainNoOverlap(const RefusedPair& pair, const StitchPhotos& photos)
{
    const size_t placed = size_t(pair.placed), registered = size_t(pair.registered);
    if (placed >= photos.files.size() || registered >= photos.files.size() || photos.dibs.size() != photos.files.size())
        return Refusal::NoOverlap;
    if (IsSamePicture(photos.dibs[placed], photos.dibs[registered]))
        return Refusal::SamePicture;
    // Side by side when both lie in one row (the closing pair of a ring included), else one
    // above the other; swapped, the registered photo comes first.
    const unsigned long columns = std::max(1ul, photos.columns);
    const bool sideBySide = placed / columns == registered / columns;
    const unsigned short dir = sideBySide ? QLDEF_HDIR : QLDEF_VDIR;
    char* files[] = {photos.files[registered], photos.files[placed]};
    unsigned long dibs[] = {photos.dibs[registered], photos.dibs[placed]};
    const int mapping = ProjectionFor(photos.shootingMode, dir);
    bool joins = false;
    if (QLPROC_Initialize(dir, sideBySide ? 2 : 1, sideBySide ? 1 : 2, files, dibs,
                          (unsigned short)photos.shootingMode, (unsigned short)mapping,
                          photos.focal35mm) == QLPROC_OK) {
        QLPROC_DrawMergePreviews(0);
        joins = QLPROC_MergePreview(GoOn) == QLPROC_OK;
        QLPROC_Terminate();
    }
    return joins ? Refusal::ReverseOrder : Refusal::NoOverlap;
}

}  // namespace stitchkit
