// Comparing a developed picture with the fixture kit's synthetic scene (RawMosaic.h): where the
// picture can reproduce it, the mean of a patch, and the PSNR left after one tone curve per
// channel and one 3 x 3 matrix have been fitted from the picture to the scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "RawMosaic.h"

namespace qltest {

// Where a developed picture lies in the scene: the sensor's size, the sensor column and row of
// the picture's first pixel, the picture's size, and how many sensor samples one picture pixel
// spans (1 at full size, 8 at an eighth).
struct SceneFrame {
    int sensorWidth, sensorHeight, left, top, width, height;
    double step = 1.0;
    // The sensor position of the centre of picture pixel (x, y).
    double sensorX(int x) const { return left + (x + 0.5) * step - 0.5; }
    double sensorY(int y) const { return top + (y + 0.5) * step - 0.5; }
};

SceneColour sceneAt(const SceneFrame& frame, int x, int y);

// The inside of the six patches, the two sides of the slanted edge away from it, and the zone
// plate up to a sixteenth of a cycle per sensor sample. (Finer rings take the demosaicing's and
// sharpening's frequency response, which no tone curve and matrix undo; beyond an eighth of a
// cycle the zone plate nears the mosaic's Nyquist limits and aliases.)
bool reproducible(const SceneFrame& frame, int x, int y);

// The mean R, G and B of the inside of patch 0 ... 5 (away from its borders: by `margin` sensor
// samples, or by 8 output pixels when it is negative); rgb holds R, G, B per pixel, frame.width
// pixels to a line. `pixels`, when given, gets how many pixels the mean took.
std::array<double, 3> scenePatchMean(const std::vector<uint16_t>& rgb, const SceneFrame& frame, int patch,
                                     double margin = -1, int* pixels = nullptr);

// Patches 4 and 5 of the scene are grey.
constexpr int kGreyPatches[2] = {4, 5};

// How far the grey patches are from grey: the largest share by which one channel of a grey patch
// differs from the mean of that patch's three channels (0.03 is 3 %).
double greyPatchOffset(const std::vector<uint16_t>& rgb, const SceneFrame& frame);

// The PSNR (scene scale 0 ... 1) over the reproducible pixels of a picture of 16-bit samples
// after one tone curve per channel (from its neutral parts) and the least-squares 3 x 3 matrix
// from the curved picture to the scene.
double fittedPsnr(const std::vector<uint16_t>& rgb16, const SceneFrame& frame);

// The colour a demosaic paints into the grey zone plate where its rings are still far from the
// mosaic's limits (up to an eighth of a cycle per sensor sample, half the red and blue sites'
// limit): after the same fitted curves and matrix, the RMS of the pixels' departure from grey
// over the RMS of the rings' own swing about mid-grey (0.12 is 12 %).
double zonePlateChroma(const std::vector<uint16_t>& rgb16, const SceneFrame& frame);

// The colour fringe of the slanted edge: within two sensor samples of the edge, after the fitted
// curves and matrix, the RMS of what no blend of the edge's two colours plus a grey (a blur or a
// sharpening halo) explains, over the distance between the two colours (0.10 is 10 %). The fitted
// curves hold a channel clipped at black near the scene's darkest grey, so a fringe reads here at
// a fraction of its look: a zipper that paints the edge orange and blue gives some 8 %.
double edgeFringe(const std::vector<uint16_t>& rgb16, const SceneFrame& frame);

// The three measures above from one fit of the curves and matrix, for a test that takes them all.
struct FittedMeasures {
    double psnr, zonePlateChroma, edgeFringe;
};
FittedMeasures fittedMeasures(const std::vector<uint16_t>& rgb16, const SceneFrame& frame);

}  // namespace qltest
