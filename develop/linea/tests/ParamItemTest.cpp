// Every parameter item enumerates, checks, reads and stores its values as the item tables give
// them; a clicked white balance has the module compute it at once.
#include <gtest/gtest.h>

#include <vector>

#include "CoreObjects.h"
#include "DevParamTables.h"
#include "DevParamValues.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "devlibA.h"

namespace devtest {
namespace {

using namespace devlib;

// Walks the enumeration as a client would: Head gives the first id, Next replaces the id in place,
// and 0 marks the end. The position is kept in the object, so two walks over one object can't be
// interleaved.
std::vector<uint32_t> Items(qlDevT_RAWObject& o)
{
    std::vector<uint32_t> items;
    uint32_t id = 0;
    ItemHead(o, id);
    // The guard stops after 64 ids, so an enumeration that never answers 0 fails the comparison
    // instead of hanging the test.
    for (int guard = 0; id != 0 && guard < 64; ++guard) {
        items.push_back(id);
        ItemNext(o, id);
    }
    ItemNext(o, id);
    EXPECT_EQ(id, 0u) << "Next keeps answering 0 after the end";
    return items;
}

// Collects the value list of one item. A refused Head returns {-999} and a refused Next {-998}, so
// a failure shows up as a list that matches no expected table.
std::vector<int32_t> Values(qlDevT_RAWObject& o, uint32_t id)
{
    std::vector<int32_t> values;
    int32_t v = 0;
    if (ValueHead(o, id, v) != 0)
        return {-999};
    // kEndOfValues ends the list and is not stored. The limit of 200 leaves room for the longest
    // list expected here, the 81 temperatures.
    for (int guard = 0; v != kEndOfValues && guard < 200; ++guard) {
        values.push_back(v);
        if (ValueNext(o, id, v) != 0)
            return {-998};
    }
    return values;
}

TEST(ParamItems, EnumerationListsByFamilyIndexAndModel)
{
    // The vectors are compared element by element, so the order of the ids counts as well as their
    // presence. For instance 0x400d comes before 0x5017 for 0x01380000 but last for 0x02230000,
    // and 0x100c is listed only for 0x01370000.
    struct Case {
        uint32_t model;
        std::vector<uint32_t> items;
    } cases[] = {
        {0x01190000, {0x1001, 0x7002, 0x1007, 0x2008, 0x2009, 0x200a, 0x400b, 0x400d, 0x5017}},
        {0x01100000, {0x1001, 0x7002, 0x2008, 0x2009, 0x200a, 0x400b, 0x400d, 0x5017}},
        {0x04040000, {0x1001, 0x7002, 0x2008, 0x2009, 0x200a, 0x400b, 0x5017}},
        {0x01380000, {0x1001, 0x7002, 0x643003, 0x2004, 0x2006, 0x1007, 0x2008, 0x2009, 0x200a, 0x400b, 0x400d,
                      0x5017, 0x200e, 0x6010}},
        {0x02230000, {0x1001, 0x7002, 0x643003, 0x2004, 0x2006, 0x1007, 0x2008, 0x2009, 0x200a, 0x2024, 0x2025,
                      0x2026, 0x2027, 0x5017, 0x200e, 0x400d}},
        {0x01370000, {0x1001, 0x7002, 0x643003, 0x2004, 0x2006, 0x1007, 0x2008, 0x2009, 0x200a, 0x400b, 0x100c,
                      0x400d, 0x5017, 0x6010}},
    };
    for (Case& c : cases) {
        CoreObject h(c.model);
        EXPECT_EQ(Items(h.Ready()), c.items) << std::hex << c.model;
    }
}

TEST(ParamItems, SupportAnswersFollowTheEditSet)
{
    // One object is used throughout and its edit set is changed between the questions, so each
    // answer has to be worked out from the current fields and not remembered from an earlier call.
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    uint32_t answer = 0;
    IsSupportParamItem(o, 0x200e, answer);
    EXPECT_EQ(answer, 0u) << "listed for enumeration but not supported";
    IsSupportParamItem(o, 0x100c, answer);
    EXPECT_EQ(answer, 0u);
    IsSupportParamItem(o, 0x643003, answer);
    EXPECT_EQ(answer, kWithoutEffect) << "white balance is not 9";
    // The field is written directly, past SetParamValue, so that nothing but the white balance
    // changes. With 9 in it the temperature item turns from kWithoutEffect to kSupported.
    Set32(o.edit, ps::kF0WhiteBalance, 9);
    IsSupportParamItem(o, 0x643003, answer);
    EXPECT_EQ(answer, kSupported);
    IsSupportParamItem(o, 0x2008, answer);
    EXPECT_EQ(answer, kWithoutEffect);
    Set32(o.edit, ps::kF0ColourMode, 100);
    IsSupportParamItem(o, 0x2008, answer);
    EXPECT_EQ(answer, kSupported);
    // The dependency also runs the other way: colour mode 4 takes the effect from the
    // white-balance item 0x1001.
    Set32(o.edit, ps::kF0ColourMode, 4);
    IsSupportParamItem(o, 0x1001, answer);
    EXPECT_EQ(answer, kWithoutEffect);
    // The same id answered 0 for 0x01380000 above, so support for 0x100c depends on the model.
    CoreObject ec137(0x01370000);
    IsSupportParamItem(ec137.Ready(), 0x100c, answer);
    EXPECT_EQ(answer, kSupported);
}

TEST(ParamValues, EnumerationsGiveTheTables)
{
    // cameraWb goes in as property 6 and can lengthen the white-balance list. For 0x01380000 a
    // camera value of 6 puts 6 before the final 9, while a camera value of 3 leaves it out.
    struct Case {
        uint32_t model;
        uint16_t cameraWb;
        uint32_t item;
        std::vector<int32_t> values;
    } cases[] = {
        {0x01380000, 6, 0x1001, {-1, 0, 1, 2, 3, 4, 14, 5, 17, 6, 9}},
        {0x01380000, 3, 0x1001, {-1, 0, 1, 2, 3, 4, 14, 5, 17, 9}},
        {0x01400000, 15, 0x1001, {-1, 0, 1, 2, 3, 4, 14, 5, 6, 9}},
        {0x04040000, 16, 0x1001, {-1, 0, 1, 2, 3, 4, 5, 6}},
        {0x01190000, 1, 0x1001, {-1, 0, 1, 2, 3, 4, 14, 5}},
        {0x01190000, 1, 0x1007, {0, 1, 2, 3, 4, 5, 6}},
        {0x02230000, 1, 0x1007, {0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 15}},
        {0x01370000, 1, 0x1007, {0, 1, 2, 3, 4, 5, 6, 100}},
        {0x01370000, 1, 0x100c, {1, 2}},
        {0x01380000, 1, 0x2006, {-20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5,
                                 -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 20}},
        {0x02230000, 1, 0x2025, {-2, -1, 0, 1, 2}},
        {0x01190000, 1, 0x200a, {-1, 0, 1}},
        {0x01380000, 1, 0x400b, {0, 1}},
    };
    for (Case& c : cases) {
        CoreObject h(c.model);
        auto& o = h.Property(6, {c.cameraWb}).Ready();
        EXPECT_EQ(Values(o, c.item), c.values) << std::hex << c.model << " item " << c.item;
    }
}

TEST(ParamValues, SteppedTemperature)
{
    CoreObject h(0x01390000);
    auto& o = h.Ready();
    const std::vector<int32_t> values = Values(o, 0x643003);
    // From 2000 to 10000 in steps of 100 there are (10000 - 2000) / 100 + 1 = 81 values.
    ASSERT_EQ(values.size(), 81u);
    EXPECT_EQ(values[0], 2000);
    EXPECT_EQ(values[1], 2100);
    EXPECT_EQ(values.back(), 10000);
    // The answer starts at 1 so that the 0 expected for 5250, which lies between the steps 5200
    // and 5300, must have been written by the call.
    uint32_t answer = 1;
    IsSupportParamValue(o, 0x643003, 5250, answer);
    EXPECT_EQ(answer, 0u);
    IsSupportParamValue(o, 0x643003, 5300, answer);
    EXPECT_EQ(answer, kSupported);
    // Values() has already walked this object's list to its end. v starts at 0, so the end mark
    // has to come from this further Next.
    int32_t v = 0;
    ValueNext(o, 0x643003, v);
    EXPECT_EQ(v, kEndOfValues) << "the cursor stays at the end";
}

TEST(ParamValues, HeadsWithoutAListAndFamilyMismatches)
{
    CoreObject f1(0x01100000);
    auto& o = f1.Ready();
    int32_t v = 0;
    EXPECT_EQ(ValueHead(o, 0x1007, v), kNotSupported) << "index 1 has no colour mode";
    EXPECT_EQ(ValueNext(o, 0x1007, v), kBadValue);
    CoreObject f0(0x01380000);
    // 0x100c is not supported for this model, yet its list opens: the value lists go by family,
    // the support answers by model.
    EXPECT_EQ(ValueHead(f0.Ready(), 0x100c, v), 0) << "a family-0 list";
    EXPECT_EQ(ValueHead(f0.Ready(), 0x1099, v), kBadValue);
}

TEST(ParamValues, ChecksOfPointsBooleansAndNoValue)
{
    // A point is packed into one number, x in the upper 16 bits and y in the lower. The largest x
    // accepted here is 639, so 640 is already outside, and SetParamValue refuses the same point
    // that the check refuses.
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    uint32_t answer = 0;
    IsSupportParamValue(o, 0x7002, (639 << 16) | 479, answer);
    EXPECT_EQ(answer, kSupported);
    IsSupportParamValue(o, 0x7002, (640 << 16) | 10, answer);
    EXPECT_EQ(answer, 0u);
    IsSupportParamValue(o, 0x400b, 2, answer);
    EXPECT_EQ(answer, 0u);
    IsSupportParamValue(o, 0x400b, -1, answer);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(SetParamValue(o, 0x7002, (640 << 16) | 10), kBadValue);
    // The second constructor argument makes a parameter-only object, for which kNoValue is itself
    // an acceptable value.
    CoreObject plural(0x01380000, true);
    IsSupportParamValue(plural.Ready(), 0x2008, kNoValue, answer);
    EXPECT_EQ(answer, kSupported);
}

TEST(ParamValues, ReadsOfEveryKind)
{
    // The same v is passed to every read, so a check after a refused call shows what that call
    // left in it.
    CoreObject h(0x01380000);
    auto& o = h.Property(6, {2}).Ready();
    int32_t v = 0;
    EXPECT_EQ(GetParamValue(o, kMaximum, 0x400d, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(GetParamValue(o, kMinimum, 0x2004, &v), 0);
    EXPECT_EQ(v, -100);
    EXPECT_EQ(GetParamValue(o, kDefault, 0x200a, &v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(GetParamValue(o, kDefault, 0x643003, &v), 0);
    EXPECT_EQ(v, 5200);
    // A refused read still writes to v: kEndOfValues for this default, 0 for the minimum of 0x1001
    // below. Only the returned status tells a caller whether the value counts.
    EXPECT_EQ(GetParamValue(o, kDefault, 0x6010, &v), kBadValue);
    EXPECT_EQ(v, kEndOfValues);
    EXPECT_EQ(GetParamValue(o, kMinimum, 0x1001, &v), kBadValue);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(GetParamValue(o, kAtCapture, 0x1001, &v), 0);
    EXPECT_EQ(v, 2);
    // Neither an unknown kind, an item id of 0 nor a null destination is let through; the null
    // pointer has a status of its own, kBadArgument.
    EXPECT_EQ(GetParamValue(o, 6, 0x1001, &v), kBadValue);
    EXPECT_EQ(GetParamValue(o, kEditSet, 0, &v), kBadValue);
    EXPECT_EQ(GetParamValue(o, kEditSet, 0x5017, nullptr), kBadArgument);
    CoreObject f1(0x01190000);
    auto& g = f1.Ready();
    EXPECT_EQ(GetParamValue(g, kEditSet, 0x643003, &v), kNotSupported);
    EXPECT_EQ(GetParamValue(g, kMaximum, 0x2009, &v), 0);
    EXPECT_EQ(v, 1);
}

TEST(ParamValues, StoresIntoTheFamilysArea)
{
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    // 10 is the last value taken for 0x200e, since 11 is refused just below.
    EXPECT_EQ(SetParamValue(o, 0x200e, 10), 0) << "settable although not supported";
    EXPECT_EQ(Get32(o.edit, ps::kF0Item200e), 10);
    EXPECT_EQ(SetParamValue(o, 0x200e, 11), kBadValue);
    CoreObject f1(0x01190000);
    auto& g = f1.Ready();
    // A family-1 store writes the value into that family's own area and also raises the kF1Changed
    // mark, so both are checked after the call.
    EXPECT_EQ(SetParamValue(g, 0x2008, -1), 0);
    EXPECT_EQ(Get32(g.edit, ps::kF1Item2008), -1);
    EXPECT_EQ(Get16(g.edit, ps::kF1Changed), 1);
    EXPECT_EQ(SetParamValue(g, 0x1007, 5), 0);
    EXPECT_EQ(Get32(g.edit, ps::kF1ColourMode), 5);
    CoreObject p02(0x01100000);
    // The enumeration does list 0x400b for this model, so a listed item is not necessarily one
    // that can be stored.
    EXPECT_EQ(SetParamValue(p02.Ready(), 0x400b, 1), kBadValue) << "only index 2 stores 0x400b";
}

TEST(ParamValues, CurvesDropTheirEndPoints)
{
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    // The block is 100 words, 25 for each curve: a point count followed by room for twelve x, y
    // pairs. The call receives only the address and no length, so the buffer must have the full
    // size.
    uint16_t curves[100] = {};
    // Four points: (0,0), (64,80), (192,200) and (255,255). The first and last are dropped on
    // storing, which leaves a count of 2, the two inner points, and zeros behind them.
    const uint16_t master[] = {4, 0, 0, 64, 80, 192, 200, 255, 255};
    std::memcpy(curves, master, sizeof master);
    curves[25] = 40;  // a red curve that claims more than twelve points
    for (int i = 0; i < 24; ++i)
        curves[26 + i] = static_cast<uint16_t>(10 + i);
    EXPECT_EQ(SetParamValue(o, 0x5017, reinterpret_cast<intptr_t>(curves)), 0);
    uint16_t stored[100] = {};
    ASSERT_EQ(GetParamValue(o, kEditSet, 0x5017, reinterpret_cast<int32_t*>(stored)), 0);
    const uint16_t expected[] = {2, 64, 80, 192, 200, 0, 0};
    EXPECT_EQ(0, std::memcmp(stored, expected, sizeof expected));
    // Word 25 is the count of the second curve. It claimed 40 points and is cut to the 12 that
    // fit; its points do not begin at (0,0) or end at (255,255), so none is dropped.
    EXPECT_EQ(stored[25], 12);
}

using SetFn = int32_t (*)(qlDevRAWHandle, uint32_t, intptr_t);
using GetFn = int32_t (*)(qlDevRAWHandle, uint32_t, uint32_t, int32_t*);

TEST(ClickWhiteBalance, Family0ModuleComputesAtOnce)
{
    PlugInFolder folder(PlugInFolder::Everything());
    ASSERT_EQ(folder.Init(), 0);
    ModuleScript module = folder.Module("rawmod140");
    // Clears the double's records before the object is created, so the counts below belong to this
    // test alone.
    module.Reset();
    MemStream file(HeapRawFile({.modelId = 0x01380000}));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<int32_t (*)(qllStream*, qlDevRAWHandle*)>("QLDevelopCreateRAWObject")(file.get(), &raw),
              0);
    auto set = folder.Function<SetFn>("QLDevelopSetParamValue");
    auto get = folder.Function<GetFn>("QLDevelopGetParamValue");
    // A click needs both white balance -1 and a point. Here the white balance comes first and
    // nothing runs; the point then completes the pair and causes exactly one develop call.
    EXPECT_EQ(set(raw, 0x1001, -1), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 0u) << "no point yet";
    EXPECT_EQ(set(raw, 0x7002, (100 << 16) | 80), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u);
    EXPECT_EQ(module.LastMode(), 7u);
    const uint8_t* block = module.LastBlock();
    int32_t point = 0;
    // The point is read from byte 32 of the block the module was given; family 1 uses a different
    // layout, checked in the next test.
    std::memcpy(&point, block + 32, 4);
    EXPECT_EQ(point, (100 << 16) | 80) << "the block carries the clicked point";
    int32_t v = 0;
    get(raw, 1, 0x7002, &v);
    // The point is used up by the computation, so reading it back gives kNoPoint.
    EXPECT_EQ(v, kNoPoint);
    // The handle is viewed as the object itself to reach fields the exported functions don't
    // return. This needs the test and the library to share one definition of qlDevT_RAWObject.
    const auto& inside = *reinterpret_cast<const qlDevT_RAWObject*>(raw);
    EXPECT_EQ(inside.edit.bytes[ps::kF0WbArea + 17], 0xA5) << "the module's results were copied back";
    // 96 is 0x60, returned here without the 0x05000000 that other refusals carry, as in
    // 0x05000060.
    EXPECT_EQ(set(raw, 0x7002, (640 << 16) | 80), 96) << "a refused value is a bare 96";
    folder.Function<int32_t (*)(qlDevRAWHandle)>("QLDevelopDisposeRAWObject")(raw);
}

TEST(ClickWhiteBalance, Family1ClickClearsAfterTheModule)
{
    PlugInFolder folder(PlugInFolder::Everything());
    ASSERT_EQ(folder.Init(), 0);
    ModuleScript module = folder.Module("rawmodP03");
    module.Reset();
    MemStream file(HeapRawFile({.modelId = 0x01190000}));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<int32_t (*)(qllStream*, qlDevRAWHandle*)>("QLDevelopCreateRAWObject")(file.get(), &raw),
              0);
    auto set = folder.Function<SetFn>("QLDevelopSetParamValue");
    // The order is the reverse of the family-0 test: the point is stored first and waits, and
    // setting white balance to -1 starts the module.
    EXPECT_EQ(set(raw, 0x7002, (10 << 16) | 20), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 0u) << "white balance is not -1";
    EXPECT_EQ(set(raw, 0x1001, -1), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u);
    const uint8_t* block = module.LastBlock();
    uint16_t flag = 0;
    int32_t x = 0;
    // The flag takes two bytes at 44, so x begins at 46, which is not a multiple of 4; memcpy
    // reads it without needing alignment.
    std::memcpy(&flag, block + 44, 2);
    std::memcpy(&x, block + 46, 4);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(x, 10);
    const auto& inside = *reinterpret_cast<const qlDevT_RAWObject*>(raw);
    EXPECT_EQ(inside.edit.bytes[ps::kF1WbArea], 0xA5);
    // The block handed to the module still had the flag at 1, so a 0 here shows that it is cleared
    // after the call and not before it.
    EXPECT_EQ(Get16(inside.edit, ps::kF1ClickFlag), 0);
    folder.Function<int32_t (*)(qlDevRAWHandle)>("QLDevelopDisposeRAWObject")(raw);
}

}  // namespace
}  // namespace devtest
