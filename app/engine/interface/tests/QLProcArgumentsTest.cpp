// The engine interface's refusals: every bad argument and every call out of order
// returns 6 before a callback runs or any state changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "manager/CStitchManager.h"
#include "interface/CurrentStitch.h"
#include "interface/QLProcInputs.h"
#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

// Calls the engine interface with one argument spoiled, or at the wrong moment, and checks for
// QLPROC_ERR_ARGUMENT and an unchanged stitch. Most cases are named closures over g_out and
// g_points, which the fixture renews for each test, and ExpectRefusedUntouched runs them and
// watches g_recorder for callbacks. The fixture tests take the stitch from none held, through
// initialised, to merged, because what is refused depends on that state. Values at the edge of
// what is accepted are tried as well. The last two tests check the neighbour rule and the focal
// length arithmetic, which need no stitch.
constexpr float kFocal35 = 35.0f;

// One interface call with its arguments already bound; the name identifies the case in a failure
// message.
struct Call {
    const char* name;
    std::function<int()> run;
};

// Valid arguments for every call, so that each case spoils exactly one.
struct CallOutputs : Outputs {
    float angle = 0;
};

// Global so that closures without captures can pass its members as output addresses.
CallOutputs g_out;
HGLOBAL g_points = 0;  // two point pairs

tagTWO_POINTS_PACK Pack(unsigned long count, HGLOBAL h) { return tagTWO_POINTS_PACK{count, h}; }

int ChangeMapping(unsigned short mapping)
{
    // The qualification is needed: inside this namespace the plain name finds only the
    // one-argument function being defined, which hides the fixture's.
    return stitchtest::ChangeMapping(mapping, g_out);
}

int ModifyJoint(unsigned short first, unsigned short second, unsigned short kind,
                tagTWO_POINTS_PACK pack)
{
    return stitchtest::ModifyJoint(first, second, kind, pack, g_out);
}

int Save(tagRECT crop, unsigned short mapping, tagSIZE size, char* path, float* angle)
{
    // RecordProgress is the callback, so a save that gets past the argument checks leaves a trace
    // in g_recorder.
    return QLPROC_MergeOriginalFile(RecordProgress, crop, mapping, size, path, angle);
}

// Accepts rows without recording them; a rows call that wrongly started would show through its
// progress callback instead.
signed char TakeNothing(const unsigned char*, unsigned long, unsigned long, unsigned long, void*)
{
    return 1;
}

// The folder is not expected to exist, so even a save that passes the checks leaves no file
// behind. It is a writable array because the interface takes a char pointer.
char g_path[] = "/nonexistent-folder/out.bmp";
const tagRECT kCrop{0, 0, 100, 80};
const tagSIZE kSize{200, 160};

// The calls that need a merged stitch, each with valid arguments.
std::vector<Call> MergedStateCalls()
{
    // The closures read g_points when they run, not when the list is built, so they use the block
    // that SetUp allocated for the current test.
    return {
        {"ChangeMapping", [] { return ChangeMapping(QLDEF_MAP_SPHERE); }},
        {"ModifyJoint", [] { return ModifyJoint(0, 1, 1, Pack(2, g_points)); }},
        {"MergeOriginalFile", [] { return Save(kCrop, 1, kSize, g_path, &g_out.angle); }},
        {"MergeOriginalRows", [] {
             return QLPROC_MergeOriginalRows(RecordProgress, kCrop, 1, kSize, TakeNothing, nullptr,
                                             &g_out.angle);
         }},
        {"AdjustBrightness", [] { return QLPROC_AdjustBrightness(1, RecordProgress, &g_out.dib); }},
    };
}

class QLProcArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stitch is global to the process, so one left by another test has to go before this
        // test starts.
        QLPROC_Terminate();
        ResetRecorder();
        g_out = CallOutputs();
        // Two pairs of points, each point two 32-bit coordinates: 2 * 2 * 2 * 4 = 32 bytes. GHND
        // zeroes them.
        g_points = GlobalAlloc(GHND, 32);
    }
    void TearDown() override
    {
        QLPROC_Terminate();
        GlobalFree(g_points);
    }

    // Two panning shots 25 degrees apart.
    static void AddPair(StitchInputs& inputs)
    {
        double focal = FL35toIMG(kFocal35);
        inputs.AddPan(focal, {0, 0, 0});
        // The right-hand neighbour has the smaller pan. In the opposite order the merge would
        // refuse the pair, and the tests that need a merged stitch could not reach it.
        inputs.AddPan(focal, {0, -25, 0});
    }

    // Works with and without a stitch: when none is held, the pointer comparison checks that the
    // refused call did not create one. When one is held, it must be the same object with the same
    // merge progress.
    static void ExpectRefusedUntouched(const std::vector<Call>& calls)
    {
        for (const Call& call : calls) {
            // Cleared before each call, so that a callback is blamed on the call that ran it.
            ResetRecorder();
            CStitchManager* manager = CurrentStitch();
            int finished = manager ? manager->State().iMergeFinished : 0;
            EXPECT_EQ(call.run(), QLPROC_ERR_ARGUMENT) << call.name;
            EXPECT_TRUE(g_recorder.all.empty()) << call.name << ": a callback ran";
            EXPECT_EQ(CurrentStitch(), manager) << call.name;
            if (manager) {
                EXPECT_EQ(manager->State().iMergeFinished, finished) << call.name;
            }
        }
    }
};

TEST_F(QLProcArguments, CallsOutOfOrderAreRefused)
{
    // No stitch at all: every stitching call; ending none is harmless.
    std::vector<Call> calls = MergedStateCalls();
    // Kept out of the shared list because it needs only an initialised stitch, so it would be
    // accepted in the next stage of this test.
    calls.push_back({"MergePreview", [] { return QLPROC_MergePreview(RecordPreview); }});
    ExpectRefusedUntouched(calls);
    EXPECT_EQ(QLPROC_Terminate(), QLPROC_OK);
    EXPECT_EQ(QLPROC_Terminate(), QLPROC_OK);
    EXPECT_EQ(CurrentStitch(), nullptr);

    // Initialised but not merged: nothing to re-render, correct or save yet.
    StitchInputs inputs;
    AddPair(inputs);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    ExpectRefusedUntouched(MergedStateCalls());
    // Here the moment is right and only the missing callback is refused.
    ExpectRefusedUntouched({{"MergePreview without callback", [] {
                                 return QLPROC_MergePreview(nullptr);
                             }}});
}

// The first bytes of a valid DIB block, in a block of their own.
HGLOBAL CopyDib(HGLOBAL valid, unsigned long size)
{
    HGLOBAL h = GlobalAlloc(GHND, size);
    // Copies no more than either block holds, so a size below the original gives a truncated DIB;
    // any excess stays zero from GHND.
    std::memcpy(GlobalLock(h), GlobalLock(valid), std::min(size, GlobalSize(valid)));
    return h;
}

// Overwrites two bytes of a copy, leaving the valid block as it was. The offset counts from the
// start of the DIB's info header.
HGLOBAL WithField16(HGLOBAL valid, size_t offset, uint16_t value)
{
    HGLOBAL h = CopyDib(valid, GlobalSize(valid));
    std::memcpy(static_cast<char*>(GlobalLock(h)) + offset, &value, 2);
    return h;
}

// Each case starts from the valid arguments of a two-photo row and spoils one. The stitch made
// first must survive them all, which shows that Initialize checks its inputs before it lets go of
// the stitch it holds.
TEST_F(QLProcArguments, InitializeRefusesBadInputsAndKeepsTheStitchHeld)
{
    StitchInputs inputs;
    AddPair(inputs);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    CStitchManager* held = CurrentStitch();
    // The address of the handle table is kept, not its contents: a table that was freed and
    // rebuilt would normally show as a different pointer.
    unsigned long* heldHandles = CurrentStitch()->State().phImgToMerge;

    const std::string garbagePath = inputs.File("garbage.bmp");
    std::ofstream(garbagePath) << "not a bitmap at all, only some text";
    std::string missingPath = inputs.File("missing.bmp");
    // A writable copy, since the name array holds char pointers and garbagePath is const.
    std::string garbage = garbagePath;

    // The second image's block is the one spoiled, so a check that stopped after the first image
    // would let these cases through.
    HGLOBAL valid = inputs.handles[1];
    const unsigned long rowsEnd = GlobalSize(valid);
    // Offset 0 is the low half of biSize. The high half of a 40-byte header's size is already
    // zero, so the field now reads 12.
    HGLOBAL smallHeader = WithField16(valid, 0, 12);
    // Offset 14 is biBitCount in the info header.
    HGLOBAL eightBit = WithField16(valid, 14, 8);
    // A single byte short, the smallest cut there is, so the size check has to be exact.
    HGLOBAL cutShort = CopyDib(valid, rowsEnd - 1);
    // 20 bytes is half of a 40-byte info header, so its later fields cannot be read at all.
    HGLOBAL headerOnly = CopyDib(valid, 20);

    struct Args {
        unsigned short dir = QLDEF_HDIR;
        unsigned long columns = 2, rows = 1;
        std::vector<char*> names;
        std::vector<unsigned long> handles;
        unsigned short mode = QLDEF_SHOOT_PAN, mapping = 1;
        float focal = kFocal35;
    };
    struct Case {
        const char* name;
        std::function<void(Args&)> spoil;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With 70000 columns the name and handle arrays still have two entries, so the count must be
    // refused before they are walked. Image indexes are unsigned shorts, which end at 65535.
    const std::vector<Case> cases = {
        {"direction 4", [](Args& a) { a.dir = 4; }},
        {"no columns", [](Args& a) { a.columns = 0; }},
        {"no rows", [](Args& a) { a.rows = 0; }},
        {"more images than indexes", [](Args& a) { a.columns = 70000; }},
        {"null file name", [](Args& a) { a.names[1] = nullptr; }},
        {"zero DIB handle", [](Args& a) { a.handles[0] = 0; }},
        {"mapping 5", [](Args& a) { a.mapping = 5; }},
        {"negative focal length", [](Args& a) { a.focal = -1; }},
        {"NaN focal length", [&](Args& a) { a.focal = nan; }},
        {"infinite focal length", [&](Args& a) { a.focal = inf; }},
        {"12-byte header", [&](Args& a) { a.handles[1] = smallHeader; }},
        {"8-bit DIB", [&](Args& a) { a.handles[1] = eightBit; }},
        {"block shorter than its rows", [&](Args& a) { a.handles[1] = cutShort; }},
        {"block shorter than a header", [&](Args& a) { a.handles[1] = headerOnly; }},
        {"missing BMP file", [&](Args& a) { a.names[0] = missingPath.data(); }},
        {"not a BMP file", [&](Args& a) { a.names[1] = garbage.data(); }},
    };
    for (const Case& c : cases) {
        Args a;
        // Copies of the pointer lists: a case replaces entries in its own copy, and the inputs
        // stay valid for the next case and for the final Initialize.
        a.names = inputs.names;
        a.handles = inputs.handles;
        c.spoil(a);
        ResetRecorder();
        EXPECT_EQ(QLPROC_Initialize(a.dir, a.columns, a.rows, a.names.data(), a.handles.data(),
                                    a.mode, a.mapping, a.focal),
                  QLPROC_ERR_ARGUMENT)
            << c.name;
        EXPECT_EQ(CurrentStitch(), held) << c.name;
        EXPECT_EQ(CurrentStitch()->State().phImgToMerge, heldHandles) << c.name;
        EXPECT_EQ(CurrentStitch()->State().dwHorNoOfImg, 2u) << c.name;
    }
    // Only the copies made here are freed; the block they were taken from is still needed by the
    // Initialize below.
    for (HGLOBAL h : {smallHeader, eightBit, cutShort, headerOnly})
        GlobalFree(h);

    // A zero focal length passes the interface (scans set their own), and a new stitch
    // replaces the held one.
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_SCAN, 1, 0.0f), QLPROC_OK);
    ASSERT_NE(CurrentStitch(), nullptr);
    EXPECT_EQ(CurrentStitch()->m_wShootingMode, QLDEF_SHOOT_SCAN);
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 0);
}

TEST_F(QLProcArguments, InitializeChoosesTheMappingFromTheShootingMode)
{
    StitchInputs inputs;
    AddPair(inputs);
    struct Case {
        unsigned short dir;
        unsigned long columns, rows;
        unsigned short mode, mapping, expected;
    };
    // For panning shots the direction decides: cylinders for rows, columns and rings, a sphere for
    // grids. Shifted and scanned shots get a plane. The mapping passed in counts only in the last
    // case.
    const Case cases[] = {
        {QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 3, QLDEF_MAP_VCYLINDER},
        {QLDEF_360, 2, 1, QLDEF_SHOOT_PAN, 0, QLDEF_MAP_VCYLINDER},
        {QLDEF_VDIR, 1, 2, QLDEF_SHOOT_PAN, 3, QLDEF_MAP_HCYLINDER},
        {QLDEF_2DIM, 2, 1, QLDEF_SHOOT_PAN, 1, QLDEF_MAP_SPHERE},
        {QLDEF_HDIR, 2, 1, QLDEF_SHOOT_SHIFT, 0, QLDEF_MAP_PLANE},
        {QLDEF_HDIR, 2, 1, QLDEF_SHOOT_SCAN, 0, QLDEF_MAP_PLANE},
        // An unknown shooting mode keeps the caller's mapping.
        {QLDEF_HDIR, 2, 1, 7, QLDEF_MAP_HCYLINDER, QLDEF_MAP_HCYLINDER},
    };
    for (const Case& c : cases) {
        // No Terminate is needed between cases, as each accepted Initialize replaces the stitch of
        // the one before.
        ASSERT_EQ(inputs.Initialize(c.dir, c.columns, c.rows, c.mode, c.mapping, kFocal35),
                  QLPROC_OK);
        ASSERT_NE(CurrentStitch(), nullptr);
        EXPECT_EQ(CurrentStitch()->m_wMapping, c.expected)
            << "direction " << c.dir << ", mode " << c.mode;
        // The table of image places exists as soon as the stitch is initialised, although its
        // entries are filled later.
        ASSERT_NE(CurrentStitch()->State().ppPtSecImgPlace, nullptr);
        EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 0);
    }
}

TEST_F(QLProcArguments, SingleImageOutsideARingHasNothingToMerge)
{
    StitchInputs inputs;
    inputs.AddPan(FL35toIMG(kFocal35), {0, 0, 0});
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 1, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    // One image outside a ring makes 1 - 1 = 0 steps, so the merge succeeds without a callback.
    // Success therefore does not mean that a panorama exists.
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    EXPECT_TRUE(g_recorder.all.empty());
    // No panorama ever exists, so there is nothing to re-render or save.
    ExpectRefusedUntouched(MergedStateCalls());
}

TEST_F(QLProcArguments, RefusalsInTheMergedStateKeepThePanorama)
{
    StitchInputs inputs;
    AddPair(inputs);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    // The handle of the last preview, compared after the refusals to show that the panorama is
    // still the current one.
    const unsigned long panorama = g_recorder.lastDib;
    ASSERT_NE(panorama, 0u);

    // Room for one pair of points; the case below claims two, which would need 32 bytes.
    HGLOBAL onePair = GlobalAlloc(GHND, 16);
    // Inverted by a single unit, left 10 over right 9 and top 10 over bottom 9, just past the
    // empty crop that is accepted further down.
    const tagRECT inverted[] = {{10, 0, 9, 80}, {0, 10, 100, 9}};
    const std::vector<Call> calls = {
        {"mapping 5", [] { return ChangeMapping(5); }},
        {"no warning flag", [] {
             return QLPROC_ChangeMapping(0, RecordProgress, &g_out.dib, &g_out.quads,
                                         &g_out.crop, &g_out.leftCut, &g_out.rightCut, nullptr,
                                         &g_out.width, &g_out.height);
         }},
        {"no progress callback", [] {
             return QLPROC_ChangeMapping(0, nullptr, &g_out.dib, &g_out.quads, &g_out.crop,
                                         &g_out.leftCut, &g_out.rightCut, &g_out.warning,
                                         &g_out.width, &g_out.height);
         }},
        {"joint kind 0", [] { return ModifyJoint(0, 1, 0, Pack(2, g_points)); }},
        {"joint kind 4", [] { return ModifyJoint(0, 1, 4, Pack(2, g_points)); }},
        {"second index past the images", [] { return ModifyJoint(1, 2, 1, Pack(2, g_points)); }},
        {"images not neighbours", [] { return ModifyJoint(1, 0, 1, Pack(2, g_points)); }},
        {"no points", [] { return ModifyJoint(0, 1, 1, Pack(0, g_points)); }},
        {"no point block", [] { return ModifyJoint(0, 1, 1, Pack(2, 0)); }},
        {"more points than the block holds", [&] { return ModifyJoint(0, 1, 3, Pack(2, onePair)); }},
        {"no joint outputs", [] {
             return QLPROC_ModifyJoint(0, 1, 1, Pack(2, g_points), RecordProgress, nullptr,
                                       &g_out.quads, &g_out.crop, &g_out.leftCut,
                                       &g_out.rightCut, &g_out.width, &g_out.height);
         }},
        {"crop right of its right", [&] { return Save(inverted[0], 1, kSize, g_path, &g_out.angle); }},
        {"crop below its bottom", [&] { return Save(inverted[1], 1, kSize, g_path, &g_out.angle); }},
        {"save mapping 5", [] { return Save(kCrop, 5, kSize, g_path, &g_out.angle); }},
        {"output width 0", [] { return Save(kCrop, 1, {0, 160}, g_path, &g_out.angle); }},
        {"output height -1", [] { return Save(kCrop, 1, {200, -1}, g_path, &g_out.angle); }},
        {"no output path", [] { return Save(kCrop, 1, kSize, nullptr, &g_out.angle); }},
        {"no angle out", [] { return Save(kCrop, 1, kSize, g_path, nullptr); }},
        {"brightness 2", [] { return QLPROC_AdjustBrightness(2, RecordProgress, &g_out.dib); }},
        {"brightness -1", [] { return QLPROC_AdjustBrightness(-1, RecordProgress, &g_out.dib); }},
        {"crop check of an inverted crop", [&] {
             signed char valid = 0;
             return QLPROC_ValidateVCylinderCropRect(inverted[0], &valid);
         }},
    };
    ExpectRefusedUntouched(calls);
    EXPECT_EQ(CurrentStitch()->GetDibHandle(CurrentStitch()->m_nCurDib), panorama);
    // Freed only now, because the closure that uses it holds a reference and ran just above.
    GlobalFree(onePair);

    // An empty crop that is not inverted passes the checks: the save gets under way.
    ResetRecorder();
    // The result is not checked, as the path leads to a folder that should not exist. What counts
    // is that progress was reported, so the arguments were accepted.
    Save({20, 0, 20, 80}, 1, kSize, g_path, &g_out.angle);
    ASSERT_FALSE(g_recorder.all.empty());
    EXPECT_EQ(g_recorder.all.front(), 1);

    signed char valid = 0;
    EXPECT_EQ(QLPROC_ValidateVCylinderCropRect({20, 0, 20, 80}, &valid), QLPROC_OK);
    EXPECT_EQ(valid, 1);

    // A new stitch over the merged one starts from nothing.
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 0);
    EXPECT_EQ(CurrentStitch()->m_nCurDib, -1);
    // The table itself is there, as after any Initialize, but its first entry is empty until a
    // merge places the images.
    EXPECT_EQ(CurrentStitch()->State().ppPtSecImgPlace[0], nullptr);
    EXPECT_EQ(CurrentStitch()->State().rectCrop.right, 0);
}

TEST(QLProcJointNeighbours, OnlyTheRegisteredNeighbourOrTheRingClosingImage)
{
    struct Case {
        unsigned long first, second, columns, rows;
        unsigned short dir;
        bool expected;
    };
    // Indexes run row by row, so with 3 columns the lower neighbour of 1 is 1 + 3 = 4. In a ring
    // of 4, only the last image, 3, may be joined to image 0, in that order; a ring of one would
    // join an image to itself and is refused.
    const Case cases[] = {
        {0, 1, 3, 2, QLDEF_2DIM, true},   // right neighbour
        {1, 4, 3, 2, QLDEF_2DIM, true},   // lower neighbour
        {2, 3, 3, 2, QLDEF_2DIM, false},  // next index, but the next row
        {0, 4, 3, 2, QLDEF_2DIM, false},  // diagonal
        {1, 0, 3, 2, QLDEF_2DIM, false},  // the wrong way round
        {4, 6, 3, 2, QLDEF_2DIM, false},  // past the images
        {0, 1, 1, 3, QLDEF_VDIR, true},
        {3, 0, 4, 1, QLDEF_360, true},    // ring closing
        {3, 0, 4, 1, QLDEF_HDIR, false},  // no ring outside 360
        {0, 3, 4, 1, QLDEF_360, false},
        {0, 0, 1, 1, QLDEF_360, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreJointNeighbours(c.first, c.second, c.columns, c.rows, c.dir), c.expected)
            << c.first << " -> " << c.second << " in " << c.columns << " x " << c.rows;
}

TEST(QLProcFocal, ThirtyFiveMillimetreEquivalents)
{
    double out = -1;
    // A 2048 x 1536 image: diagonal 2560.
    ASSERT_EQ(QLPROC_Calc35mmF_DC97(800, 2048, 1536, &out), QLPROC_OK);
    // By the formula spelled out for the next case: 800 * 21.635 * 2048 / (2560 * 25.4 * 32) =
    // 35446784 / 2080768 = 17.035433.
    EXPECT_NEAR(out, 17.035433, 1e-6);
    // Squares whose sum leaves 32 bits: 2 * 50000^2 = 5e9.
    ASSERT_EQ(QLPROC_Calc35mmF_DC97(1000, 50000, 50000, &out), QLPROC_OK);
    EXPECT_NEAR(out, 1000 * 21.635 * 2048 / (std::sqrt(5e9) * 25.4 * 32), 1e-9);

    // 7.1 mm on a 20 x 15 mm sensor (1000 pixels per centimetre): diagonal 25 mm.
    ASSERT_EQ(QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 1000, 3, 2000, 1500, &out), QLPROC_OK);
    EXPECT_NEAR(out, 7.1 * 43.27 / 25, 1e-9);
    // 50 mm on a 200 x 150 mm plate at 254 pixels per inch: diagonal 250 mm.
    ASSERT_EQ(QLPROC_Calc35mmF_DCF(1, 50, 10, 2540, 10, 2540, 2, 2000, 1500, &out), QLPROC_OK);
    EXPECT_NEAR(out, 50 * 43.27 / 250, 1e-9);
    // Products of 32-bit factors past 32 bits: 100000 pixels at 1/100000 inch each.
    ASSERT_EQ(QLPROC_Calc35mmF_DCF(1, 50, 100000, 1, 100000, 1, 2, 100000, 100000, &out),
              QLPROC_OK);
    // Each side comes to 100000 * 100000 = 1e10 inches, and the result is only about 6e-9. The
    // ratio is compared, since an absolute tolerance of 1e-9 would allow an error of a sixth.
    EXPECT_NEAR(out / (50 * 43.27 / (25.4 * std::sqrt(2.0) * 1e10)), 1.0, 1e-12);

    const double untouched = 123.0;
    struct Refusal {
        const char* name;
        std::function<int(double*)> run;
    };
    // Each case zeroes one factor of an otherwise valid call, names a unit other than 2 or 3, or
    // passes no output.
    const Refusal refusals[] = {
        {"DC97 focal 0", [](double* o) { return QLPROC_Calc35mmF_DC97(0, 2048, 1536, o); }},
        {"DC97 width 0", [](double* o) { return QLPROC_Calc35mmF_DC97(800, 0, 1536, o); }},
        {"DC97 height 0", [](double* o) { return QLPROC_Calc35mmF_DC97(800, 2048, 0, o); }},
        {"DCF unit 1", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 1000, 1, 2000, 1500, o); }},
        {"DCF focal denominator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(0, 71, 1, 1000, 1, 1000, 3, 2000, 1500, o); }},
        {"DCF focal numerator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 0, 1, 1000, 1, 1000, 3, 2000, 1500, o); }},
        {"DCF X denominator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 0, 1000, 1, 1000, 3, 2000, 1500, o); }},
        {"DCF X numerator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 0, 1, 1000, 3, 2000, 1500, o); }},
        {"DCF Y denominator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 0, 1000, 3, 2000, 1500, o); }},
        {"DCF Y numerator 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 0, 3, 2000, 1500, o); }},
        {"DCF width 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 1000, 3, 0, 1500, o); }},
        {"DCF height 0", [](double* o) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 1000, 3, 2000, 0, o); }},
        {"DC97 no out", [](double*) { return QLPROC_Calc35mmF_DC97(800, 2048, 1536, nullptr); }},
        {"DCF no out", [](double*) { return QLPROC_Calc35mmF_DCF(10, 71, 1, 1000, 1, 1000, 3, 2000, 1500, nullptr); }},
    };
    for (const Refusal& r : refusals) {
        // Set afresh for each case, so a refusal that wrote to its output would show. The two
        // cases without an output ignore this address.
        double value = untouched;
        EXPECT_EQ(r.run(&value), QLPROC_ERR_ARGUMENT) << r.name;
        EXPECT_EQ(value, untouched) << r.name;
    }
}

}  // namespace
