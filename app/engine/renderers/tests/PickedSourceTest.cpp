// Drawing a photo through a pick of its original is drawing the reduced copy the pick
// describes: every renderer, seams and colour tables included, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "dib/DibPick.h"
#include "renderers/CHcyldrDib.h"
#include "renderers/CPlaneDib.h"
#include "renderers/CSphereDib.h"
#include "renderers/CVcyldrDib.h"

using namespace renderfix;

namespace {

// Each table entry has one renderer draw the same synthetic photo twice into fresh, identically
// prepared targets: first from a reduced DIB through Merge2, then from the larger original plus a
// pick through Merge2Picked. Both draws take the same geometry, clip, boundary and tables, so a
// byte that differs can only come from how the source pixels are fetched. A second test hands a
// renderer a pick built for a wider original and expects an error and an untouched target.
struct PickCase {
    const char* name;
    int mapping;
    unsigned short direction;
    CPoint cell;
    // A factory rather than an instance, so that neither draw inherits state the other left in its
    // renderer.
    std::unique_ptr<CRenderDib> (*make)();
};

template <class T>
std::unique_ptr<CRenderDib> Make()
{
    return std::make_unique<T>();
}

// The cell is never (0, 0), so the photo always has a place before it in its row, column or grid
// to form a seam with.
const PickCase kPickCases[] = {
    {"sphere row", 0, QLDEF_HDIR, {1, 0}, &Make<CSphereDib>},
    {"sphere grid", 0, QLDEF_2DIM, {1, 1}, &Make<CSphereDib>},
    {"vertical cylinder", 1, QLDEF_HDIR, {1, 0}, &Make<CVcyldrDib>},
    {"horizontal cylinder", 2, QLDEF_VDIR, {0, 1}, &Make<CHcyldrDib>},
    {"plane row", 3, QLDEF_HDIR, {1, 0}, &Make<CPlaneDib>},
    {"plane grid", 3, QLDEF_2DIM, {1, 1}, &Make<CPlaneDib>},
};

TEST(PickedSource, DrawsWhatTheReducedCopyDraws)
{
    // Both axes shrink, by two columns and one row, so the pick cannot be a plain one-to-one copy
    // in either direction.
    const int ws = 243, hs = 183;  // the original
    const int w = 241, h = 182;    // the size it is drawn at
    Source original(samples::RenderPanPhoto(ws, hs, kFocal, {0.05, 0.1, 0.02}));
    DibPick pick;
    ASSERT_TRUE(SinglePixelPick(CSize(ws, hs), CSize(w, h), &pick));
    CDib reduced;
    ASSERT_TRUE(reduced.Create(original.dib, CSize(w, h)));

    std::vector<unsigned char> a = ConstantTable(10, 20, 30), b = IdentityTable(),
                               c = IdentityTable(), d = ConstantTable(200, 100, 50);
    // c inverts all three channels (0 becomes 255, 200 becomes 55), so skipping the table would
    // show in the pixels.
    for (int v = 0; v < 256; ++v)
        c[v] = c[256 + v] = c[512 + v] = (unsigned char)(255 - v);
    for (const PickCase& k : kPickCases) {
        SCOPED_TRACE(k.name);
        // Built for the drawn size, not the original's: the picked draw must behave as if its
        // source were already w by h.
        Geometry geo(w, h, 0.05, 0.1, 0.02);
        const CRect place = geo.Place(w, h, k.mapping);
        Call call;
        call.mapping = k.mapping;
        call.direction = k.direction;
        call.cell = k.cell;
        call.columns = call.rows = 2;
        call.colorCorrect = 1;
        // Also in drawn-size pixels: columns 8 to 233 and rows 6 to 176 of 241 by 182.
        call.boundary = Corners(8, 6, w - 8, h - 6);
        call.clip = &place;
        // Merge2 gets a bare pointer without a count, so a 2 by 2 grid supplies one table for each
        // of its four cells.
        if (k.direction == QLDEF_2DIM)
            call.tables = {a.data(), b.data(), c.data(), d.data()};
        else
            call.tables = {c.data()};

        std::vector<samples::RgbImage> drawn;
        // The order matters below: drawn[0] is the reduced copy's result, drawn[1] the pick's.
        for (bool picked : {false, true}) {
            std::unique_ptr<CRenderDib> target = k.make();
            MakeTarget(*target, place);
            // Earlier pixels over the top half, so the seams blend into something.
            FillRows(*target, 0, (place.bottom - place.top) / 2, 90);
            int result;
            if (picked) {
                result = target->Merge2Picked(original.dib, pick, &geo.g, call.tables.data(),
                                              call.mapping, call.side, call.boundary.data(),
                                              call.columns, call.rows, call.cell, CSize(w, h),
                                              call.clip, call.colorCorrect, call.direction);
            } else {
                result = target->Merge2(reduced, &geo.g, call.tables.data(), call.mapping,
                                        call.side, call.boundary.data(), call.columns,
                                        call.rows, call.cell, CSize(w, h), call.clip,
                                        call.colorCorrect, call.direction);
            }
            ASSERT_EQ(result, 0);
            drawn.push_back(Pixels(*target));
        }
        // Two blank targets would also be equal. Counting pixels whose first byte is neither fill
        // value, 255 or 90, proves that at least a quarter of the area was really drawn.
        int written = 0;
        for (size_t i = 0; i < drawn[0].bgr.size(); i += 3)
            written += drawn[0].bgr[i] != 255 && drawn[0].bgr[i] != 90;
        EXPECT_GT(written, (place.right - place.left) * (place.bottom - place.top) / 4);
        EXPECT_TRUE(drawn[0].bgr == drawn[1].bgr);
    }
}

// A pick that names pixels the original does not have draws nothing and says why.
TEST(PickedSource, APickBeyondTheOriginalIsRefused)
{
    const int w = 40, h = 30;
    Source original(Uniform(w, h, 100, 100, 100));
    DibPick pick;
    // The pick is valid in itself, for a source 42 wide; the mismatch with the 40-wide original
    // only arises at the draw.
    ASSERT_TRUE(SinglePixelPick(CSize(w + 2, h), CSize(w, h), &pick));
    Geometry geo(w, h);
    const CRect place = geo.Place(w, h, 0);
    CSphereDib target;
    MakeTarget(target, place);
    Call call;
    call.mapping = 0;
    call.clip = &place;
    EXPECT_EQ(target.Merge2Picked(original.dib, pick, &geo.g, nullptr, call.mapping, call.side,
                                  call.boundary.data(), call.columns, call.rows, call.cell,
                                  CSize(w, h), call.clip, call.colorCorrect, call.direction),
              QLPROC_ERR_MEMORY);
    // MakeTarget filled the target with 255, so any other byte means something was written before
    // the refusal.
    const samples::RgbImage out = Pixels(target);
    for (uint8_t v : out.bgr)
        ASSERT_EQ(v, 255);
}

}  // namespace
