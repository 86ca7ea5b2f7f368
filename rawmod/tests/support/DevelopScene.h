// What a develop's picture must show of the kit's scene (RawMosaic.h) before its recorded bytes
// count: the grey patches grey, the scene's tone order (the light grey above the mid grey, each
// coloured patch led by its own channel) and a floor on the PSNR left after fitting one tone curve
// per channel and a 3 x 3 matrix. The floors are what a correct develop of the kit meets, with
// room for a module's own rendering of tone and colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SceneComparison.h"

namespace rawtest {

// Where a develop's picture lies in the scene and how it is stored: interleaved R, G, B of one
// or two bytes. A develop whose white balance is not meant to undo the light's cast is held to
// everything but the grey patches (neutral false).
struct DevelopScene {
    qltest::SceneFrame frame;
    int sampleBytes = 2;
    bool neutral = true;
};

struct SceneVerdict {
    bool met = false;
    std::string summary;  // the measures, and what was not met
};

constexpr double kGreyPatchFloor = 0.03;
// A correct develop's light grey is at least this many times its mid grey (over the three
// channels), and in no channel below it.
constexpr double kToneStep = 1.02;
constexpr double kFittedPsnrFloor = 16.0;
// Below this many pixels that can reproduce the scene a PSNR says little and is not taken.
constexpr int kPsnrPixels = 400;

SceneVerdict judgeScene(const std::vector<uint8_t>& bytes, const DevelopScene& scene);
// The same as a test's check, for a develop that is not recorded: EXPECT_TRUE(showsScene(...)).
::testing::AssertionResult showsScene(const std::vector<uint8_t>& bytes, const DevelopScene& scene);

// When PANOQUILT_PICTURES names a folder, the picture as name.ppm in it, to look at.
void keepScenePicture(const std::vector<uint8_t>& bytes, const DevelopScene& scene, const std::string& name);

// While one lives, every develop the recorder sees is held to the scene (the innermost one
// counts).
class ExpectScene {
public:
    explicit ExpectScene(const DevelopScene& scene);
    ExpectScene(const qltest::SceneFrame& frame, int sampleBytes, bool neutral = true)
        : ExpectScene(DevelopScene{frame, sampleBytes, neutral})
    {
    }
    ~ExpectScene();
    ExpectScene(const ExpectScene&) = delete;
    ExpectScene& operator=(const ExpectScene&) = delete;

private:
    DevelopScene m_scene;
    const DevelopScene* m_outer;
};
// The scene the develops are held to now, or null.
const DevelopScene* expectedScene();

// While one lives, a develop may end with a status other than 0, which the test itself checks;
// otherwise a develop that fails fails its test.
class ExpectRefusals {
public:
    ExpectRefusals();
    ~ExpectRefusals();
    ExpectRefusals(const ExpectRefusals&) = delete;
    ExpectRefusals& operator=(const ExpectRefusals&) = delete;

private:
    bool m_outer;
};
bool refusalsExpected();

}  // namespace rawtest
