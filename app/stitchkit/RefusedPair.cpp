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
    double steps = 0;
    int joined = 0;
    tagQLPROC_JOINT each{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &each) == QLPROC_OK; ++i)
        if (each.chJoined) {
            steps += std::fabs(each.dbPan);
            ++joined;
        }
    pair.meanStep = joined ? steps / joined : 0;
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

namespace {

// Whether `first` and `second` (0-based) join alone, the second right of the first (dir
// QLDEF_HDIR) or below it (QLDEF_VDIR). Ends the stitch the engine holds.
bool JoinAlone(size_t first, size_t second, unsigned short dir, const StitchPhotos& photos)
{
    char* files[] = {photos.files[first], photos.files[second]};
    unsigned long dibs[] = {photos.dibs[first], photos.dibs[second]};
    const bool sideBySide = dir == QLDEF_HDIR;
    const int mapping = ProjectionFor(photos.shootingMode, dir);
    bool joins = false;
    if (QLPROC_Initialize(dir, sideBySide ? 2 : 1, sideBySide ? 1 : 2, files, dibs,
                          (unsigned short)photos.shootingMode, (unsigned short)mapping,
                          photos.focal35mm) == QLPROC_OK) {
        QLPROC_DrawMergePreviews(0);
        joins = QLPROC_MergePreview(GoOn) == QLPROC_OK;
        QLPROC_Terminate();
    }
    return joins;
}

bool Valid(const RefusedPair& pair, const StitchPhotos& photos)
{
    return size_t(pair.placed) < photos.files.size() && size_t(pair.registered) < photos.files.size() &&
           photos.dibs.size() == photos.files.size();
}

}  // namespace

Refusal ExplainNoOverlap(const RefusedPair& pair, const StitchPhotos& photos)
{
    if (!Valid(pair, photos))
        return Refusal::NoOverlap;
    const size_t placed = size_t(pair.placed), registered = size_t(pair.registered);
    if (IsSamePicture(photos.dibs[placed], photos.dibs[registered]))
        return Refusal::SamePicture;
    // Side by side when both lie in one row (the closing pair of a ring included), else one
    // above the other; swapped, the registered photo comes first.
    const unsigned long columns = std::max(1ul, photos.columns);
    const bool sideBySide = placed / columns == registered / columns;
    return JoinAlone(registered, placed, sideBySide ? QLDEF_HDIR : QLDEF_VDIR, photos) ? Refusal::ReverseOrder
                                                                                         : Refusal::NoOverlap;
}

RepeatedPhoto FindRepeatedPhoto(const RefusedPair& pair, const StitchPhotos& photos)
{
    if (!Valid(pair, photos))
        return {};
    const size_t registered = size_t(pair.registered);
    for (size_t other = 0; other < registered; ++other)
        if (other != size_t(pair.placed) && IsSamePicture(photos.dibs[registered], photos.dibs[other]))
            return {int(registered) + 1, int(other) + 1};
    return {};
}

bool JoinOneAboveTheOther(const RefusedPair& pair, const StitchPhotos& photos)
{
    if (!Valid(pair, photos))
        return false;
    const size_t placed = size_t(pair.placed), registered = size_t(pair.registered);
    return JoinAlone(placed, registered, QLDEF_VDIR, photos) || JoinAlone(registered, placed, QLDEF_VDIR, photos);
}

int PhotosForFullTurn(const RefusedPair& pair)
{
    return pair.meanStep > 0 ? int(std::lround(360.0 / pair.meanStep)) : 0;
}

}  // namespace stitchkit
