/*
 * Packs a 10 x 10 x 10 grid of RGB nodes into 1024 words of 10-bit Y, Cb and Cr, unpacks it again
 * and interpolates in the unpacked planes. Packing and unpacking share LutNodeWord for the place
 * in the packed table and LuckyNodeIndex for the place in a plane, so the two must stay in step. A
 * lookup needs the planes from UnpackLut, not the packed words.
 */
#include "LooksetLut.h"

#include <cmath>
#include <cstring>

namespace devlibb {
namespace {

int Bank(int x) { return x >= 5 ? 1 : 0; }

// 0x1FF stays 511, 0x200 becomes -512 and 0x3FF becomes -1.
int32_t SignExtend10(uint32_t v) { return (v & 0x200) ? int32_t(v) - 1024 : int32_t(v); }

uint32_t Chroma10(double v)
{
    // Both branches double and round; the negative one adds 1024 to give the 10-bit two's
    // complement. -10 becomes 1004, which reads back as -20. A value just below zero, such as
    // -0.1, rounds to 1024 and must become 0.
    double q = v < 0 ? std::floor(2 * (v + 512) + 0.5) : std::floor(2 * v + 0.5);
    uint32_t bits = uint32_t(int64_t(q));
    return bits == 1024 ? 0 : bits;
}

template <typename T>
void PackPlanes(const T planes[3][kLuckyNodes], LooksetLut& table)
{
    // The 1000 nodes leave 24 of the 1024 words unused; clearing first gives those a fixed value.
    std::memset(table.words, 0, sizeof table.words);
    for (int r = 0; r < kLuckyGridSize; ++r)
        for (int g = 0; g < kLuckyGridSize; ++g)
            for (int b = 0; b < kLuckyGridSize; ++b) {
                int n = LuckyNodeIndex(r, g, b);
                table.words[LutNodeWord(r, g, b)] =
                    RgbToLutWord(double(planes[0][n]), double(planes[1][n]), double(planes[2][n]));
            }
}

}  // namespace

int LutNodeWord(int r, int g, int b)
{
    int hr = Bank(r), hg = Bank(g), hb = Bank(b);
    int mr = r - 5 * hr, mg = g - 5 * hg, mb = b - 5 * hb;
    // A bank has 128 words for 125 nodes, and its nodes start one word later for each upper half
    // it lies in. Node (5, 0, 0) is word 128 + 1 = 129, and (9, 9, 9) is 896 + 124 + 3 = 1023, the
    // last one.
    return 512 * hb + 256 * hg + 128 * hr + 25 * mb + 5 * mg + mr + hb + hg + hr;
}

uint32_t RgbToLutWord(double r, double g, double b)
{
    // The weights add up to 1, so grey 255 gives Y 510, and the scale's top, 288, gives 576, which
    // still fits in 10 bits.
    double y = std::floor(2 * (0.2979874 * r + 0.5851238 * g + 0.1168888 * b) + 0.5);
    double cb = -0.173047 * r - 0.339793 * g + 0.5128404 * b;
    double cr = 0.5009222 * r - 0.417349 * g - 0.0833729 * b;
    uint32_t yBits = uint32_t(int64_t(y));
    return ((yBits << 20) & 0x3FF00000u) | ((Chroma10(cb) << 10) & 0x000FFC00u) | (Chroma10(cr) & 0x3FFu);
}

void RgbTblToLut(const double planes[3][kLuckyNodes], LooksetLut& table) { PackPlanes(planes, table); }
void RgbTblToLut(const int32_t planes[3][kLuckyNodes], LooksetLut& table) { PackPlanes(planes, table); }

void UnpackLut(const LooksetLut& table, LooksetLutPlanes& planes)
{
    for (int r = 0; r < kLuckyGridSize; ++r)
        for (int g = 0; g < kLuckyGridSize; ++g)
            for (int b = 0; b < kLuckyGridSize; ++b) {
                uint32_t word = table.words[LutNodeWord(r, g, b)];
                int n = LuckyNodeIndex(r, g, b);
                planes.planes[0][n] = int32_t((word >> 20) & 0x3FF);
                // Cr sits in the lowest bits but goes to plane 1, and Cb from the middle bits goes
                // to plane 2; PackLut crosses them back.
                planes.planes[1][n] = SignExtend10(word & 0x3FF);
                planes.planes[2][n] = SignExtend10((word >> 10) & 0x3FF);
            }
}

void PackLut(const LooksetLutPlanes& planes, LooksetLut& table)
{
    std::memset(table.words, 0, sizeof table.words);
    for (int r = 0; r < kLuckyGridSize; ++r)
        for (int g = 0; g < kLuckyGridSize; ++g)
            for (int b = 0; b < kLuckyGridSize; ++b) {
                int n = LuckyNodeIndex(r, g, b);
                table.words[LutNodeWord(r, g, b)] = ((uint32_t(planes.planes[0][n]) & 0x3FF) << 20) |
                                                    ((uint32_t(planes.planes[2][n]) & 0x3FF) << 10) |
                                                    (uint32_t(planes.planes[1][n]) & 0x3FF);
            }
}

void LookupLutTetra(const LooksetLutPlanes& planes, double r, double g, double b, int32_t out[3])
{
    int index[3], f[3];
    const double in[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        // Grid values are never negative; a negative one is taken as 0 rather than indexing
        // before the table.
        int v = in[c] > 255 ? 255 : in[c] < 0 ? 0 : int(in[c]);
        // Nodes are 32 input units apart, or 64 after doubling. Input 100 gives w = 200, index 3
        // and fraction 8; the limit of 255 gives index 7, so the upper neighbour, 8, is still
        // inside the grid.
        int w = 2 * v;
        index[c] = w / 64;
        f[c] = w - 64 * index[c];
    }
    const int fR = f[0], fG = f[1], fB = f[2];
    struct Corner { int dr, dg, db, weight; };
    Corner corners[4];
    // The path runs from the cell's low corner to its high one, stepping along the axis with the
    // largest fraction first. The weights are 64 less the largest, the two differences, and the
    // smallest, which add up to 64: fractions 40, 20, 10 give 24, 20, 10, 10. On a tie the corner
    // in between has weight 0, so either order gives the same result.
    if (fR >= fG && fG >= fB)
        corners[1] = {1, 0, 0, fR - fG}, corners[2] = {1, 1, 0, fG - fB}, corners[0].weight = 64 - fR, corners[3].weight = fB;
    else if (fR >= fB && fB > fG)
        corners[1] = {1, 0, 0, fR - fB}, corners[2] = {1, 0, 1, fB - fG}, corners[0].weight = 64 - fR, corners[3].weight = fG;
    else if (fB > fR && fR >= fG)
        corners[1] = {0, 0, 1, fB - fR}, corners[2] = {1, 0, 1, fR - fG}, corners[0].weight = 64 - fB, corners[3].weight = fG;
    else if (fB > fG && fG > fR)
        corners[1] = {0, 0, 1, fB - fG}, corners[2] = {0, 1, 1, fG - fR}, corners[0].weight = 64 - fB, corners[3].weight = fR;
    else if (fG >= fB && fB > fR)
        corners[1] = {0, 1, 0, fG - fB}, corners[2] = {0, 1, 1, fB - fR}, corners[0].weight = 64 - fG, corners[3].weight = fR;
    else
        corners[1] = {0, 1, 0, fG - fR}, corners[2] = {1, 1, 0, fR - fB}, corners[0].weight = 64 - fG, corners[3].weight = fB;
    corners[0].dr = corners[0].dg = corners[0].db = 0;
    corners[3].dr = corners[3].dg = corners[3].db = 1;
    for (int p = 0; p < 3; ++p) {
        int64_t sum = 0;
        for (const Corner& k : corners)
            sum += int64_t(k.weight) *
                   planes.planes[p][LuckyNodeIndex(index[0] + k.dr, index[1] + k.dg, index[2] + k.db)];
        // Divides by the weight total of 64. An arithmetic shift rounds down, not toward zero, so
        // a sum of -65 gives -2.
        out[p] = int32_t(sum >> 6);
    }
}

}  // namespace devlibb
