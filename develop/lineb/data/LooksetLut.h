// The packed 3D table that a family-7 RAW module applies: 1024 words of 10-bit Y, Cb and Cr in
// eight banks of 5 x 5 x 5 nodes, its unpacked planes, and the tetrahedral lookup in them.
#pragma once

#include <cstdint>

#include "LuckyTable.h"

namespace devlibb {

constexpr int kLutWords = 1024;
constexpr int kLutBytes = 4096;

struct LooksetLut {
    uint32_t words[kLutWords];
};
static_assert(sizeof(LooksetLut) == kLutBytes, "a packed table is 4096 bytes");

// Plane 0 Y (0 to 1023), plane 1 Cr and plane 2 Cb (each -512 to 511).
struct LooksetLutPlanes {
    int32_t planes[3][kLuckyNodes];
};

// Word index of node (R, G, B), each 0 to 9.
int LutNodeWord(int r, int g, int b);
// Packs an RGB value on the node scale (0 to 288) into a table word.
uint32_t RgbToLutWord(double r, double g, double b);

void RgbTblToLut(const double planes[3][kLuckyNodes], LooksetLut& table);
void RgbTblToLut(const int32_t planes[3][kLuckyNodes], LooksetLut& table);
void UnpackLut(const LooksetLut& table, LooksetLutPlanes& planes);
void PackLut(const LooksetLutPlanes& planes, LooksetLut& table);
void LookupLutTetra(const LooksetLutPlanes& planes, double r, double g, double b, int32_t out[3]);

}  // namespace devlibb
