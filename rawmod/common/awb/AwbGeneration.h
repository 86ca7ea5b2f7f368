// What one generation of the white-balance library is in a module: where each word of its
// adjustment table sits in the camera file's AWB block, and how the integration walks the
// sensor rows of each codec. The library's code addresses its table by the reference layout's
// word positions; a generation whose file keeps a word elsewhere maps it on load.
#pragma once

#include <stdint.h>

#include <span>

// The sensor-row pattern of one codec.
struct AwbCodecRows {
    uint32_t codec;
    bool twoRowsInFive;     // the driver's rows stand for two of every five sensor rows
    int32_t rowMask;        // the row group and the rows read of it (GetCodecConsts)
    int32_t rowSelect;
    int16_t gridRowStep;    // the integration window's rows come in steps of this many
    int16_t blockRowFactor; // block height = factor x (row code + 1), rounded down to 4
    // Plane rows for each of the window's rows: with 3 a window row y is plane row
    // 2 trunc((3y + 1) / 2) and a block as many times the height above.
    int16_t planeRowsPerRow = 1;
    int16_t rowsPerRowCode = 32;  // the block grid's row code: height / this - 1
};

// Library words first .. first + count - 1 are the file's words from fileWord on.
struct AwbWordRange {
    uint16_t first;
    uint16_t count;
    uint16_t fileWord;
};

// The flash preset gains of a light code: the first of its four words (a light code the
// generation does not list takes the record at word 100).
struct AwbFlashPreset {
    int16_t lightCode;
    int16_t word;
};

// Where a generation's library evaluates differently; all false is the reference way.
struct AwbGenerationSwitches {
    // The integration window shrinks with the scene level for the auto type only (not for
    // type 9 as well).
    bool levelFactorAutoOnly = false;
    // The inner window's zone sums join the zones for every type, type 9 included.
    bool innerSumsEveryType = false;
    // The zone level's sum plus 2 is formed in 32 bits (the reference forms it in 16 bits,
    // which wraps once the four averages reach 32766).
    bool zoneLevelSumWide = false;
    // A fired flash puts its colour point at point 0 of the normal table whatever the light
    // code (the reference: light code 1 only).
    bool flashPointAnyLightCode = false;
    // The colour parameters know no matrix option: the record is the same with it on or off.
    bool withoutMatrixOption = false;
    // The task's result write-back reaches the exposure record for shooting type 6 too.
    bool writeBackType6 = false;
    // The integration driver's pixel count less a row is over 16 (the reference: over 8).
    bool pixelCountOverSixteen = false;
    // The flash limits take the light-code-1 words whatever the light code.
    bool flashLimitsIgnoreLightCode = false;
    // The click white balance's 20 x 20 patch has the click point as its top-left corner (the
    // reference centres it there).
    bool clickPatchFromCorner = false;
    // The table keeps its x points and y distances as positions along the white locus (0 at
    // its middle reference point, +-1024 at the outer two) instead of reference-space values
    // seen through the reference-to-sensor transform: a generation without that transform.
    bool locusPositions = false;
    // The status keeps the ambient share of the light (1024ths, 1024 when no amount is known or
    // outside mode 0) and its complement in place of the two light amounts, and writes them back
    // for every type.
    bool ambientShare = false;
    // The final scaling of mode 0 takes 1 in place of the scene's brightness gain.
    bool withoutBrightnessGain = false;
    // The colour parameters: the two sets cross-faded in whole percent (not 1024ths); the
    // matrix option's rescaled luminance weights summing to what they summed to before.
    bool colourBlendInPercent = false;
    bool luminanceWeightsKeepTheirSum = false;
    // The window scale is the share of a fixed integration area the window keeps (1024 the
    // whole area; the auto type's by the scene level, every other type the whole, an unknown
    // placement none), cut in whole 32-column and 32-row units; the window is the whole
    // integration and there is no inner window (AwbGeneration::integArea).
    bool windowShareOfFixedArea = false;
    // The integration programs each mode with one of three light codes: 3 for the presets 1, 2,
    // 3 and the flash, 4 for 4 and the further preset, 0 for auto.
    bool integrationByThreeCodes = false;
    // A zone weight the curve puts below 0 or above 1024 counts as 1024.
    bool zoneWeightFullOutsideCurve = false;
    // The low-light estimate without position weights; its distance points and its cap above
    // the locus are plain distances; the auto preset's share in it runs from 38 to 100 percent.
    bool lowLightPlainDistances = false;
    // The colour parameters without a flash point and without the alternative set's lean toward
    // its first point; both sets interpolate from their first point; the presets of types 1 and
    // 3 (without flash) and the flash type take the normal set at a point of their own; the
    // chroma gain bytes repeat their first pair.
    bool colourFixedPresetPoints = false;
    // The clamp after a flash has a lower x limit as well, and its cap holds the auto type's
    // upper limit; the mix of flash and ambient light is clamped once more.
    bool flashClampBothEnds = false;
    // The flash preset is taken as it is, without the flash level's temperature shift.
    bool flashWithoutTemperatureShift = false;
    // Temperatures beyond the scale's end points are held at them, not extrapolated.
    bool temperatureHeldAtEnds = false;
    // Gains from click or white-sample averages are taken as they are: no mean of 1280 and no
    // gain-level correction.
    bool customGainsPlain = false;
    // The file's camera information is not loaded, nor its level-adjust byte.
    bool withoutCameraInfo = false;
    // The integration's lower band distance is held at -255 and above (the reference holds it
    // at 255 and below).
    bool integLowerBandFloor = false;
    // With colourFixedPresetPoints: a fired flash still puts the flash point in the normal set's
    // first row, whatever the light code.
    bool flashPointWithPresetPoints = false;
    // The alternative set's first segment runs over y, between two distances below the locus
    // (in place of x between its first two points).
    bool alternativeFirstSegmentOverY = false;
    // With lowLightPlainDistances: the low-light estimate keeps its position weights, and its
    // total weight counts the blocks without them.
    bool lowLightPositionWeights = false;
    // A position inside the inner window adds to the zone's plain sums as well as to its inner
    // sums (the reference: to one of the two).
    bool innerZonesAlsoPlain = false;
    // The block test of the integration takes the cell's level after the channel factors, as the
    // zone test does (the reference: its level before them, less option B, held to 0 ... 1023).
    bool blockTestOnScaledLevel = false;
    // The integration window's first and last rows are raised to the next multiples of 4.
    bool windowRowsInFours = false;
    // The integration passes over the plane once for each mode, with that mode's own window,
    // grid and settings, into a block table of the mode's own, and a sample group beyond the
    // 8 x 8 grid is refused (the reference: one pass by mode 0's settings, into one table for
    // every mode, the last rows and columns past the grid counted in its last block). The
    // generation that integrates so also counts blocks by the balanced level and raises the
    // window's rows to fours: blockTestOnScaledLevel and windowRowsInFours.
    bool integrationModesApart = false;
    // The status keeps the point of the last applied gains as positions along the white locus
    // (x by AWBadj::XToLocusPos, y by YToLocusPos) instead of the point's x and y.
    bool statusLocusPositions = false;
};

// A fixed integration area (right and bottom exclusive).
struct AwbIntegArea {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct AwbGeneration {
    int tableWords;                          // words of the library's table a load fills
    std::span<const AwbWordRange> wordMap;   // empty: each word at its own position
    std::span<const AwbCodecRows> codecs;
    std::span<const AwbFlashPreset> flashPresets;
    AwbGenerationSwitches switches = {};
    // How many of the integration's light-source modes (develop codes 0, 1, 2, 3, 4, 14, 5, 17)
    // the generation has: 7 has no mode for code 17, which its develops then refuse.
    int lightSourceModes = 8;
    // A fixed integration area: with windowShareOfFixedArea the window is a share of it; without,
    // when not empty, it is the sensor area the window is placed in, in place of the table's.
    AwbIntegArea integArea = {};
    // The codec whose conditions always take light code 1 (0: none).
    uint32_t lightCodeOneCodec = 0;
    // The camera's white sample integrated per channel (0, or 96 for a record it cannot use);
    // null: the 12-bit record of the reference form.
    int32_t (*integrateWhiteSample)(int32_t sums[4], int32_t counts[4], const uint8_t* record,
                                    uint32_t key) = nullptr;

    // The file position of a library word, -1 when the generation's file has none.
    int FileWord(int word) const
    {
        if (wordMap.empty())
            return word;
        for (const AwbWordRange& r : wordMap)
            if (word >= r.first && word < r.first + r.count)
                return r.fileWord + (word - r.first);
        return -1;
    }
    // The rows of a codec; null for one the generation does not know.
    const AwbCodecRows* RowsOf(uint32_t codecId) const
    {
        for (const AwbCodecRows& r : codecs)
            if (r.codec == codecId)
                return &r;
        return nullptr;
    }
};
