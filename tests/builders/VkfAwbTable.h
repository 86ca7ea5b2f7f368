// The AWB adjustment table of a simple camera, written from the table's word layout, as the
// camera file's AWB block carries it (before scrambling).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <cmath>
#include <vector>

// A camera whose chromaticity plane is the reference plane (identity transform), whose white
// locus is the line y = 0 from x = -800 to 800, with every type's x range -700 ... 700, bands of
// kAwbTestBand above and below the locus, twelve zones of equal weight across the range, and
// preset records that hold the gains of the light sources below. (With a band much wider, the
// kit's blue patch under the warmest of them would pass for grey.)
constexpr int kAwbTestBand = 100;
namespace awbtestcamera {
// The locus points and the x range of every type, the six temperature points (x, kelvin; the
// kelvin are the unit of the develop library's colour-temperature setting) and the upper x
// bounds of zones 0-10 (zone 11 ends at the locus end).
constexpr int kLocusX[5] = {-800, -400, 0, 400, 800};
constexpr int kRange = 700;
constexpr int kTemperatureX[6] = {600, 300, 100, -100, -300, -600};
constexpr int kTemperatures[6] = {2000, 3000, 4000, 5500, 7000, 10000};
constexpr int kZoneBounds[11] = {-660, -530, -400, -270, -130, 0, 130, 270, 400, 530, 660};
}  // namespace awbtestcamera
struct AwbTestTable {
    std::array<int16_t, 975> w{};
    AwbTestTable();
    void Set(int word, int value) { w[size_t(word)] = int16_t(value); }
    // The camera file's 4096-byte AWB block (little-endian words, then zeros).
    std::vector<uint8_t> Block() const;
    // The integration area over the whole of a sensor of that size (rows counted as the
    // integration unit counts them, two for every five) and the black level as the level offset.
    static AwbTestTable ForSensor(int width, int height, uint16_t blackLevel);
    // The same for a camera whose integration rows are its sensor rows.
    static AwbTestTable ForSensorRows(int width, int height, uint16_t blackLevel);
    // The block of a camera whose table lacks `count` words from `first` on: the later words
    // lie that much lower in the block.
    std::vector<uint8_t> BlockWithout(int first, int count) const;
};

// The light sources the table describes, each at a point (x, y) of the camera's plane: the
// preset records of auto, of the light-source types and of the flash light codes hold the gains
// that make a grey under their source neutral (the record's first word, or -1), and the six
// temperature points lie on the locus.
struct AwbTestLightSource {
    const char* name;
    int record;
    int x, y;
};
const std::vector<AwbTestLightSource>& awbTestLightSources();
// The four channel levels, in channel order, that the point (x, y) of the camera's plane stands
// for (channel factors 1, no offsets), their mean 1: the greens 1 - y / 2048, channel 1 (red)
// 1 + (y + 2x) / 2048, channel 2 (blue) 1 + (y - 2x) / 2048. The gains of the point are their
// reciprocals.
std::array<double, 4> awbTestLevels(int x, int y);
// What the camera's red, green and blue sites record of a grey under the light at (x, y),
// relative to the brightest of them: the channel levels that point stands for.
std::array<double, 3> awbTestResponse(int x, int y);

// The camera file's 4096-byte AWB block of a table's words: little-endian words, then zeros.
std::vector<uint8_t> awbTestBlock(const int16_t* words, size_t count);
// Writes the preset records of the light sources into a table whose layout keeps the record of
// a source at recordWord(its reference-layout word), or nowhere for -1: the gains that make a
// grey under the source neutral.
template <class Table>
void setAwbTestPresets(Table& table, int (*recordWord)(int reference))
{
    for (const AwbTestLightSource& source : awbTestLightSources()) {
        const int word = source.record < 0 ? -1 : recordWord(source.record);
        if (word < 0)
            continue;
        const std::array<double, 4> level = awbTestLevels(source.x, source.y);
        for (int c = 0; c < 4; ++c)
            table.Set(word + c, int(std::lround(1024 / level[size_t(c)])));
    }
}

