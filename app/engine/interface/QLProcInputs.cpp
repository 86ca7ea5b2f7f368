/*
 * Answers whether handles, paths, counts, image pairs and point packs can be used, before the
 * interface acts on them. Sizes are compared with what the memory block really holds, in
 * arithmetic that cannot wrap.
 */
#include "interface/QLProcInputs.h"

#include <cstdint>
#include <cstring>

#include "dib/CDib.h"
#include "DibHeader.h"
#include "GlobalMemory.h"

namespace {

constexpr unsigned long kMaxImages = 0xFFFF;
constexpr unsigned long kPointPairBytes = 16;

}  // namespace

bool IsUsableReducedDib(unsigned long hDib)
{
    // The size test must precede the copy below, which reads a whole header.
    if (!hDib || GlobalSize(hDib) < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, GlobalLock(hDib), sizeof bi);
    if (bi.biSize != sizeof(BITMAPINFOHEADER) || bi.biBitCount != 24 ||
        bi.biCompression != BI_RGB || bi.biWidth <= 0 || bi.biHeight <= 0)
        return false;
    // In 64 bits a 30000 by 30000 image correctly needs about 2.7 billion bytes.
    uint64_t need = sizeof(BITMAPINFOHEADER) + uint64_t(bi.biClrUsed) * 4 +
                    DibRowBytesWide(uint64_t(bi.biWidth), 24) * uint64_t(bi.biHeight);
    return GlobalSize(hDib) >= need;
}

bool IsReadableOriginal(const char* path)
{
    CDib header;
    return path && header.LoadDIBHeader(CString(path));
}

unsigned long CountImages(unsigned long columns, unsigned long rows)
{
    if (columns == 0 || rows == 0 || columns > kMaxImages || rows > kMaxImages)
        return 0;
    // Both factors are at most 65535, so the product fits even 32 bits.
    unsigned long n = columns * rows;
    return n > kMaxImages ? 0 : n;
}

bool AreJointNeighbours(unsigned long first, unsigned long second, unsigned long columns,
                        unsigned long rows, unsigned short mergeDir)
{
    unsigned long n = columns * rows;
    if (columns == 0 || first >= n || second >= n)
        return false;
    if (mergeDir == QLDEF_360 && first == n - 1 && second == 0 && n > 1)
        return true;
    // With four columns, image 4 starts a new row, so 3 and 4 are no pair.
    bool rightNeighbour = second == first + 1 && second % columns != 0;
    bool lowerNeighbour = second == first + columns;
    return rightNeighbour || lowerNeighbour;
}

bool PackHoldsPoints(const tagTWO_POINTS_PACK& points)
{
    if (points.dwCount == 0 || points.hPoints == 0)
        return false;
    // Dividing avoids the wrap that multiplying a huge dwCount could cause.
    return GlobalSize(points.hPoints) / kPointPairBytes >= points.dwCount;
}
