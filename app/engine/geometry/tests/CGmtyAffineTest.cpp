/*
 * Checks a similarity of four parameters: mapping pixels forward and back, fitting it to point
 * pairs, and converting it to the angles and shifts of other geometries. The model works about the
 * image centre in units of the image diagonal, so the expected pixels depend on the frame size.
 * Fits are tested by generating pairs from a known similarity with arithmetic written here, then
 * asking each estimator for those values back. The conversion tests share a fixture that sets the
 * similarity again before each test.
 */
#include "geometry/CGmtyAffine.h"
#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "geometry/tests/PairListFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Maps (u, v) to (a u + b v + tx, -b u + a v + ty). The scale is the square root of a² + b² and
// the turn is atan(b / a). The fields stand in the order of the geometry's parameters 0 to 3.
struct Similarity {
    double a, b, tx, ty;
};

void SetSimilarity(CGmtyAffine& g, const Similarity& s)
{
    // Four values are enough here, where the general geometry takes six. The matrix has to be
    // rebuilt afterwards from the stored values.
    const double p[4] = {s.a, s.b, s.tx, s.ty};
    g.SetParam(p);
    g.SetTransform(nullptr);
}

void ExpectSimilarity(const CGmtyAffine& g, const Similarity& s, double tol, const char* what)
{
    const double* p = g.GetAffine();
    EXPECT_NEAR(p[0], s.a, tol) << what;
    EXPECT_NEAR(p[1], s.b, tol) << what;
    EXPECT_NEAR(p[2], s.tx, tol) << what;
    EXPECT_NEAR(p[3], s.ty, tol) << what;
}

// Pairs from reference pixels to the image pixels the similarity puts them at, computed
// here from the model itself. One size for both frames.
void AddSimilarityPairs(CTwoPointList& list, const CSize& size, const Similarity& s)
{
    const double d = std::hypot(size.cx, size.cy);
    // For 3000 x 4000 pixels the diagonal is 5000, so the frame is 0.6 by 0.8 units.
    const double w = size.cx / d, h = size.cy / d;
    AddGridPairs(list, 10, 10, size.cx - 10, size.cy - 10, 7, 9,
                 [&](double x, double y, double* mx, double* my) {
                     // Pixel to units about the centre: in a frame 3000 wide, x = 0 gives -0.3 and
                     // x = 3000 gives 0.3. The last two lines of the lambda undo this step.
                     const double u = x * w / size.cx - w / 2, v = y * h / size.cy - h / 2;
                     const double X = s.a * u + s.b * v + s.tx;
                     const double Y = -s.b * u + s.a * v + s.ty;
                     *mx = (X + w / 2) * size.cx / w;
                     *my = (Y + h / 2) * size.cy / h;
                 });
}

}  // namespace

TEST(CGmtyAffine, GetPointTruncatesTheMappedPixelTowardZero)
{
    struct Case {
        CSize size;
        Similarity s;
        CPoint in, out;
    };
    // The 256 x 192 case shows the cost of truncation: under the identity, the value computed for
    // pixel 1 falls a hair below 1 and becomes 0.
    const Case cases[] = {
        {CSize(300, 400), {1, 0, 0, 0}, CPoint(0, 0), CPoint(0, 0)},
        {CSize(300, 400), {1, 0, 0, 0}, CPoint(1, 1), CPoint(1, 1)},
        {CSize(300, 400), {1, 0, 0, 0}, CPoint(299, 299), CPoint(299, 299)},
        {CSize(256, 192), {1, 0, 0, 0}, CPoint(1, 1), CPoint(0, 0)},
        // Diagonal 500, so a shift of 0.1 is 50 pixels.
        {CSize(300, 400), {1, 0, 0.1, 0}, CPoint(100, 100), CPoint(150, 100)},
        {CSize(300, 400), {1, 0, 0.1, 0}, CPoint(299, 299), CPoint(349, 299)},
    };
    for (const Case& c : cases) {
        CGmtyAffine g(c.size);
        SetSimilarity(g, c.s);
        CPoint out;
        EXPECT_TRUE(g.GetPoint(c.in, &out, 3));
        EXPECT_EQ(out, c.out) << c.size.cx << " (" << c.in.x << ", " << c.in.y << ")";
    }
}

TEST(CGmtyAffine, GetPointInvUndoesGetPoint)
{
    CGmtyAffine g(CSize(3000, 4000));
    // An enlargement of about 1.053 with a small turn, and a shift of 100 pixels right and 150 up
    // on a diagonal of 5000.
    SetSimilarity(g, {1.05, -0.08, 0.02, -0.03});
    for (int y = 200; y < 4000; y += 900)
        for (int x = 200; x < 3000; x += 700) {
            CPoint image, back;
            // Points may leave the frame: (200, 200) lands near (379, -144), and the inverse must
            // still bring it back.
            g.GetPoint(CPoint(x, y), &image, 3);
            ASSERT_TRUE(g.GetPointInv(image, &back, 3));
            // Each way truncates, so the round trip may fall short by a pixel or two.
            EXPECT_NEAR(back.x, x, 2) << x << ", " << y;
            EXPECT_NEAR(back.y, y, 2) << x << ", " << y;
        }
}

TEST(CGmtyAffine, GetRectTakesEachSideFromItsOwnTwoCorners)
{
    // Turned half way round, the left corners land on the right: the result is
    // inverted, where a bounding box would not be.
    CGmtyAffine g(CSize(300, 400));
    // With a = -1 and b = 0 each point goes to the opposite side of the centre.
    SetSimilarity(g, {-1, 0, 0, 0});
    const CRect r(10, 20, 110, 220);
    CPoint lt, rt, rb, lb;
    g.GetPoint(CPoint(r.left, r.top), &lt, 3);
    g.GetPoint(CPoint(r.right, r.top), &rt, 3);
    g.GetPoint(CPoint(r.right, r.bottom), &rb, 3);
    g.GetPoint(CPoint(r.left, r.bottom), &lb, 3);
    CRect out;

    EXPECT_TRUE(g.GetRect(r, &out, 3));

    // Left is the smaller x of the two left corners, and right the larger x of the two right ones.
    // Apart from truncation, x = 10 goes to 290 and x = 110 to 190, so left ends up at 290 and
    // right at 190.
    EXPECT_EQ(out, CRect(std::min(lt.x, lb.x), std::min(lt.y, rt.y), std::max(rt.x, rb.x),
                         std::max(rb.y, lb.y)));
    EXPECT_GT(out.left, out.right);
    EXPECT_GT(out.top, out.bottom);
}

TEST(CGmtyAffine, EstimatorsRecoverTheSimilarityThatMadeThePairs)
{
    // 3000 x 4000 pixels, diagonal 5000: rounding the generated second points to whole
    // pixels moves them by up to 1e-4 units, so the fitted values are held to 1e-4.
    using Fit = std::function<bool(CGmtyAffine&, const CTwoPointList&)>;
    struct Case {
        const char* name;
        Similarity truth;
        // Wraps one estimator so that all can run in one loop. The held values passed inside have
        // to agree with the truth beside them, or the fit could not reach it.
        Fit fit;
    };
    // Used both to make the pairs and as the held roll, so the two cannot drift apart.
    const double turn = 0.03;
    // The truths respect what is held: a and b of the roll case have the ratio tan(0.04) at a free
    // scale of 1.03, and cos and sin of one angle give a scale of exactly 1.
    const Case cases[] = {
        {"free", {0.98, 0.05, 0.01, -0.02},
         [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParam(l, nullptr) == 1; }},
        {"roll held", {1.03 * std::cos(0.04), 1.03 * std::sin(0.04), -0.015, 0.02},
         [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParamFixRole(l, 0.04); }},
        {"magnification held", {std::cos(turn), std::sin(turn), 0.03, 0.01},
         [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParamFixMag(l, 1.0); }},
        {"both held", {std::cos(turn), std::sin(turn), -0.02, -0.01},
         [&](CGmtyAffine& g, const CTwoPointList& l) {
             return g.EstParamFixMagRole(l, 1.0, turn);
         }},
    };
    for (const Case& c : cases) {
        const CSize size(3000, 4000);
        CGmtyAffine g(size);
        CTwoPointList list;
        AddSimilarityPairs(list, size, c.truth);

        ASSERT_TRUE(c.fit(g, list)) << c.name;

        ExpectSimilarity(g, c.truth, 1e-4, c.name);
        const double* p = g.GetAffine();
        // The estimator must have rebuilt the matrix itself, as no SetTransform call follows the
        // fit. The elements are compared exactly because they are the fitted parameters, not a
        // second calculation.
        const double built[9] = {p[0], p[1], p[2], -p[1], p[0], p[3], 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(g.GetTransform()[i], built[i]) << c.name << " " << i;
    }
}

TEST(CGmtyAffine, BothHeldDividesByTheMagnification)
{
    CGmtyAffine g(CSize(300, 400));
    CTwoPointList list;
    AddPair(list, 100, 100, 120, 90);

    ASSERT_TRUE(g.EstParamFixMagRole(list, 2.0, 0.0));

    // The held magnification is the inverse of the model's scale: a = cos(0) / 2 = 0.5 and b =
    // sin(0) / 2 = 0.
    EXPECT_DOUBLE_EQ(g.GetAffine()[0], 0.5);
    EXPECT_EQ(g.GetAffine()[1], 0.0);
}

TEST(CGmtyAffine, EstimatorsRefusePairsThatCannotDetermineThemAndChangeNothing)
{
    using Fit = std::function<bool(CGmtyAffine&, const CTwoPointList&)>;
    struct Case {
        const char* name;
        Fit fit;
        bool onePair;  // the expected result with one pair and with three of one point
    };
    const Case cases[] = {
        {"free", [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParam(l, nullptr) != 0; },
         false},
        {"roll held", [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParamFixRole(l, 0.1); },
         false},
        {"magnification held",
         [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParamFixMag(l, 1.0); }, false},
        // A shift alone is determined by a single pair.
        {"both held",
         [](CGmtyAffine& g, const CTwoPointList& l) { return g.EstParamFixMagRole(l, 1.0, 0.1); },
         true},
    };
    // Differs from the identity in all four values, so a reset on failure would be noticed as well
    // as a partial fit.
    const Similarity before{1.1, 0.2, 0.01, 0.02};
    for (const Case& c : cases) {
        // No pair, one pair, and three pairs that share their first point. The last group has
        // enough pairs but no spread from which to read a turn or a scale.
        for (int pairs : {0, 1, 3}) {
            CGmtyAffine g(CSize(300, 400));
            SetSimilarity(g, before);
            CTwoPointList list;
            for (int i = 0; i < pairs; ++i)
                AddPair(list, 100, 100, 130 + i, 90);
            // With both turn and scale held, the shift needs just one pair, but an empty list is
            // still refused.
            const bool expected = pairs > 0 && c.onePair;

            EXPECT_EQ(c.fit(g, list), expected) << c.name << " " << pairs;

            if (!expected) {
                // A refused fit must leave the parameters exactly as they were, and the matrix
                // too; element 1 holds b, which is zero in an identity matrix.
                ExpectSimilarity(g, before, 0, c.name);
                EXPECT_EQ(g.GetTransform()[1], before.b) << c.name;
            }
        }
    }
    // No magnification: no similarity.
    CGmtyAffine g(CSize(300, 400));
    CTwoPointList list;
    AddPair(list, 100, 100, 130, 90);
    // The estimator divides by the magnification, so zero has to be refused even though one pair
    // would otherwise do.
    EXPECT_FALSE(g.EstParamFixMagRole(list, 0.0, 0.0));
}

TEST(CGmtyAffine, SetParamAtAcceptsOnlyTheFourParameters)
{
    CGmtyAffine g(CSize(300, 400));
    EXPECT_TRUE(g.SetParamAt(3, 0.25));
    EXPECT_EQ(g.GetAffine()[3], 0.25);
    // Valid indices are 0 to 3, fewer than the six of the general geometry.
    EXPECT_FALSE(g.SetParamAt(4, 1.0));
    EXPECT_FALSE(g.SetParamAt(-1, 1.0));
    // A new geometry starts with a = 1, and the refused writes have not disturbed it.
    EXPECT_EQ(g.GetAffine()[0], 1.0);
}

// The focal length is a member so that the pointer given to a target stays valid for the whole
// test. The size is declared before the geometry built from it, since members are initialised in
// order of declaration.
class AffineConversion : public ::testing::Test {
protected:
    // 400 x 300, diagonal 500: a pixel is 0.002 units. The image centre (200, 150)
    // comes back from the shifted similarity to (159.5, 171.5), truncated (159, 171).
    CSize size{400, 300};
    double focal = 1.0;
    CGmtyAffine affine{size};
    // Runs before each test, so a test may replace the similarity without affecting the next. The
    // shift is 0.081 units right and 0.043 up.
    void SetUp() override { SetSimilarity(affine, {1, 0, 40.5 * 0.002, -21.5 * 0.002}); }
};

TEST_F(AffineConversion, AffineToTransDividesTheShiftByTheFocalLength)
{
    double f = 2.0;
    CGeometry target(size, &f);

    ASSERT_TRUE(affine.AffineToTrans(&target));

    // Projection multiplies the third column by the focal length, so the shift is divided by it
    // first: 0.081 / 2 = 0.0405 and -0.043 / 2 = -0.0215.
    const double expected[9] = {1, 0, 40.5 * 0.002 / 2, 0, 1, -21.5 * 0.002 / 2, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(target.GetTransform()[i], expected[i], 1e-15) << i;
}

TEST_F(AffineConversion, AffineToRoleTurnsTheCentreOffsetIntoTiltAndPan)
{
    CGmtyRole target(size, &focal);

    ASSERT_TRUE(affine.AffineToRole(&target));

    // Offsets (-41, 21) pixels, halved in integers to (20, 10) after the sign change.
    const double tilt = 2 * std::atan(10 * 0.002);
    const double pan = 2 * std::atan(20 * 0.002);
    const double expected[6] = {tilt, pan, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(target.GetParamAt(i), expected[i], 1e-12) << i;
    // The target keeps its angles in two places, and the conversion has to update both.
    EXPECT_NEAR(target.GetRole()[1], pan, 1e-12);
}

TEST_F(AffineConversion, AffineToTrans3TurnsTheOffsetIntoPanAndAVerticalShift)
{
    CGeometry target(size, &focal);

    ASSERT_TRUE(affine.AffineToTrans3(&target));

    // With no roll the pan leaves the y row alone, so the shift is the centre's
    // vertical offset: 21 pixels.
    const double expected[6] = {0, 2 * std::atan(20 * 0.002), 0, 0, -21 * 0.002, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(target.GetParamAt(i), expected[i], 1e-12) << i;
}

TEST_F(AffineConversion, AffineToTrans4ClearsWhatThePairDirectionRulesOut)
{
    SetSimilarity(affine, {std::cos(0.05), std::sin(0.05), 40.5 * 0.002, -21.5 * 0.002});
    struct Case {
        unsigned short direction;
        bool tilt, pan, tx, ty;  // whether each is left non-zero
    };
    // Direction 0 drops tilt and horizontal shift, 1 drops pan and vertical shift, and 2 keeps all
    // four.
    const Case cases[] = {
        {0, false, true, false, true},
        {1, true, false, true, false},
        {2, true, true, true, true},
    };
    // The point of the image that the similarity puts at the centre, in sensor units.
    CPoint c;
    ASSERT_TRUE(affine.GetPointInv(CPoint(200, 150), &c, 3));
    // Half the frame is 0.4 by 0.3 units and a pixel is 0.002, which puts the origin at the image
    // centre.
    const double xs = -0.4 + c.x * 0.002, ys = -0.3 + c.y * 0.002;
    for (const Case& k : cases) {
        CGeometry target(size, &focal);
        ASSERT_TRUE(affine.AffineToTrans4(&target, k.direction));
        // Compared with exact zero: a parameter that is ruled out must be cleared, not merely
        // small.
        EXPECT_EQ(target.GetParamAt(0) != 0, k.tilt) << k.direction;
        EXPECT_EQ(target.GetParamAt(1) != 0, k.pan) << k.direction;
        EXPECT_EQ(target.GetParamAt(3) != 0, k.tx) << k.direction;
        EXPECT_EQ(target.GetParamAt(4) != 0, k.ty) << k.direction;
        // The sign turns over because the similarity has +b at the upper right of its matrix,
        // where a rotation by the roll has -sin.
        EXPECT_NEAR(target.GetParamAt(2), -0.05, 1e-12) << k.direction;
        EXPECT_EQ(target.GetParamAt(5), 0.0);
        // A shift that is kept moves that point, once rotated, onto the viewing axis.
        const double* t = target.GetTransform();
        // The x row of the rotated point plus the shift has to cancel. This holds only where the
        // shift is kept, so the cleared directions are skipped.
        if (k.tx) {
            EXPECT_NEAR(t[0] * xs + t[1] * ys + t[2] * focal + target.GetParamAt(3), 0, 1e-12);
        }
        if (k.ty) {
            EXPECT_NEAR(t[3] * xs + t[4] * ys + t[5] * focal + target.GetParamAt(4), 0, 1e-12);
        }
    }
}

TEST_F(AffineConversion, ZeroMagnificationConvertsNothing)
{
    // With a = b = 0 the whole image falls on one point and there is no inverse, whatever the
    // shift.
    SetSimilarity(affine, {0, 0, 0.01, 0.01});
    CGeometry target(size, &focal);
    CPoint out(7, 7);
    EXPECT_FALSE(affine.GetPointInv(CPoint(10, 10), &out, 3));
    // The output point keeps its starting value when the inverse is refused.
    EXPECT_EQ(out, CPoint(7, 7));
    EXPECT_FALSE(affine.AffineToTrans(&target));
    EXPECT_FALSE(affine.AffineToRole(&target));
    EXPECT_FALSE(affine.AffineToTrans3(&target));
    EXPECT_FALSE(affine.AffineToTrans4(&target, 0));
    // Indices 0, 4 and 8 are the diagonal, so this expects the identity: none of the four refused
    // conversions has written to the target.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(target.GetTransform()[i], i % 4 == 0 ? 1.0 : 0.0) << i;
}
