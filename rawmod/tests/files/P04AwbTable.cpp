#include "P04AwbTable.h"

#include <array>

#include "CompactAwbTable.h"
#include "VkfAwbTable.h"

namespace {

// The words both layouts keep at the same place: everything before the flash colour point.
constexpr int kSharedWords = 763;
constexpr int kNormalSet = 499;  // the normal set's first row: its eight matrix values first

}  // namespace

namespace rawtest {

std::vector<uint8_t> p04AwbBlock(uint16_t blackLevel)
{
    std::array<int16_t, 863> w{};
    auto set = [&w](int word, int value) { w[size_t(word)] = int16_t(value); };
    const CompactAwbTestTable shared(blackLevel);
    for (int i = 0; i < kSharedWords; ++i)
        w[size_t(i)] = shared.w[size_t(i)];
    constexpr int kValueRows[14] = {613, 619, 625, 553, 547, 565, 559, 571, 577, 583, 589, 595, 601, 607};
    // Values 8 to 10, the chroma suppression's knee, at every point of both sets: code 11, end
    // 1023 and level 65 as the fixed parameter table of the generation has them (the table keeps
    // the code 32 above and the end 512 below what the library hands on).
    const int knee[3] = {11 + 32, 1023 - 512, 65};
    for (int v = 0; v < 3; ++v)
        for (int p = 0; p < 6; ++p)
            for (int other : {0, 132})
                set(other + kValueRows[v] + p, knee[v]);
    // The flash colour point: the normal set's first row again, its values in the point's own
    // order (matrix, then values 12, 11, 14, 13, 15-21 and 8-10).
    for (int v = 0; v < 8; ++v)
        set(763 + v, w[size_t(kNormalSet + v)]);
    const int valueWords[14] = {782, 783, 784, 772, 771, 774, 773, 775, 776, 777, 778, 779, 780, 781};
    for (int v = 0; v < 14; ++v)
        set(valueWords[v], w[size_t(kValueRows[v])]);
    // The sets' blend and the alternative set's first segment below the locus: none (785-788).
    // Zone ranges 0 ... 11 of auto (789), the inner window (791), types 1-5 (793-802) and the
    // flash (803).
    for (int word = 789; word <= 803; word += 2) {
        set(word, 0);
        set(word + 1, 11);
    }
    // The low-light preset share from 38 % at scene level 0 to all at 100; its cap above the
    // locus, a plain distance.
    set(807, 100), set(808, 0), set(809, kAwbTestBand);
    // Flash-level points of the flash x limits, each pair rising from 0 to 100; the flash bands.
    set(811, 100), set(815, 100);
    set(818, CompactAwbTestTable::Position(kAwbTestBand)), set(819, CompactAwbTestTable::Position(kAwbTestBand));
    // The window's level factor: 0 at every scene level and orientation (the whole area).
    set(835, 100);
    for (int c = 0; c < 4; ++c)
        set(840 + c, 256);  // channel factors 1
    // Low-light distance weights: full at no distance, none from 100.
    set(848, 100), set(849, 1024);
    // Flash-level points of the temperature shift, rising; no shift at any of them.
    for (int k = 0; k < 5; ++k)
        set(852 + k, 100 * k);
    return awbTestBlock(w.data(), w.size());
}

}  // namespace rawtest
