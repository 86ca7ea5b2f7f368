// Tone-curve files and parameter streams round-trip byte for byte and refuse damaged input; the
// expected bytes are written here from the stored layouts.
#include <gtest/gtest.h>

#include "CoreObjects.h"
#include "DevParamFiles.h"
#include "DevParamValues.h"
#include "PlugInFolder.h"

namespace devtest {
namespace {

using namespace devlib;

// High byte first, the order of the stored files: 200 becomes 00 C8.
std::vector<uint8_t> Big16s(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

// The magic comes first, then the values, all big-endian. For {2, 64, 80, ...} the point count
// sits at byte 4 and the first point at bytes 6 to 9.
std::vector<uint8_t> ToneCurveFile(uint32_t magic, std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> file = {uint8_t(magic >> 24), uint8_t(magic >> 16), uint8_t(magic >> 8), uint8_t(magic)};
    const std::vector<uint8_t> body = Big16s(values);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(ToneCurveFile, ReadsAShortFileAndWritesItBack)
{
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    // The master curve with two points; the file stops after 100 bytes.
    std::vector<uint8_t> file = ToneCurveFile(kToneCurveMagic, {2, 64, 80, 192, 200});
    // The magic and five values take 14 bytes; the other 86 are zero.
    file.resize(100, 0);
    MemStream in(file);
    ASSERT_EQ(qlDevReadToneCurveFile(in.get(), o), 0);
    EXPECT_EQ(Get16(o.edit, ps::kF0Curves), 2);
    // Two bytes of count and two of the first coordinate come before it, so offset 4 holds 80.
    EXPECT_EQ(Get16(o.edit, ps::kF0Curves + 4), 80);
    // Reading fills the edit set; the copy gives the writer the same curve in the reflected set.
    o.reflected = o.edit;
    MemStream out;
    ASSERT_EQ(qlDevWriteToneCurveFile(o, out.get()), 0);
    std::vector<uint8_t> expected = ToneCurveFile(kToneCurveMagic, {2, 64, 80, 192, 200});
    // The writer puts out the full length even though the input was short, with zeros for what was
    // not there.
    expected.resize(kToneCurveFileSize, 0);
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(ToneCurveFile, AWrongMagicChangesNothing)
{
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    const qlDevT_ParamSet before = o.edit;
    for (uint32_t magic : {0x10000002u, 0x01000010u}) {
        MemStream in(ToneCurveFile(magic, {2, 64, 80, 192, 200}));
        EXPECT_EQ(qlDevReadToneCurveFile(in.get(), o), kDifferent);
    }
    // Two bytes cannot hold the magic, and that too is answered with kDifferent.
    MemStream tiny({0x10, 0x00});
    EXPECT_EQ(qlDevReadToneCurveFile(tiny.get(), o), kDifferent);
    // The whole set is compared, so a curve loaded in part before the refusal would show.
    EXPECT_EQ(0, std::memcmp(before.bytes, o.edit.bytes, kParamSetSize));
}

TEST(ParamStream, RoundTripsTheReflectedSet)
{
    CoreObject h(0x02230000);
    auto& o = h.Property(6, {2}).Property(264, {0, 0, 9, 3, 4, 5, 6}).Ready();
    // The values below have unequal bytes where order matters, so a field that is swapped wrongly
    // or not at all is noticed.
    Set32(o.edit, ps::kF0Item2006, -7);
    Set16(o.edit, ps::kF0Curves, 1);
    Set16(o.edit, ps::kF0Curves + 2, 0x1234);
    Set16(o.edit, ps::kF0Ec223WbArea, 1);
    Set32(o.edit, ps::kF0Ec223WbArea + 2, 0x01020304);
    Set16(o.edit, ps::kF1ClickFlag, 0x0102);
    o.reflected = o.edit;
    MemStream out;
    ASSERT_EQ(qlDevCopyRawObjPrmToStrm(o, out.get()), 0);
    const std::vector<uint8_t> bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), kParamSetSize);
    // The first word is the version, 0x8003, and the second the size, 0x02B4 = 692.
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[3], 0xB4);
    // -7 is 0xFFFFFFF9, so its last stored byte is F9.
    const uint8_t minus7[] = {0xFF, 0xFF, 0xFF, 0xF9};
    EXPECT_EQ(0, std::memcmp(&bytes[ps::kF0Item2006], minus7, 4));
    EXPECT_EQ(bytes[ps::kF0Curves + 2], 0x12);
    const uint8_t tail[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(0, std::memcmp(&bytes[ps::kF0Ec223WbArea + 2], tail, 4)) << "the EC223 tail is big-endian for 223";
    EXPECT_EQ(bytes[ps::kF1ClickFlag], 0x02) << "the click flag stays little-endian";

    CoreObject backHolder(0x02230000);
    // The reader must be of the same model, as a stream is refused by another.
    auto& back = backHolder.Property(6, {2}).Ready();
    MemStream in(bytes);
    ASSERT_EQ(qlDevCopyStrmPrmToRawObj(in.get(), back), 0);
    const qlDevT_ParamSet expected = o.reflected;
    // What was written from the reflected set arrives in the reader's edit set.
    EXPECT_EQ(0, std::memcmp(expected.bytes, back.edit.bytes, kParamSetSize));
}

TEST(ParamStream, RefusesAnotherModelAndReadsOlderVersions)
{
    CoreObject h(0x01370000);
    auto& o = h.Ready();
    std::vector<uint8_t> v8001(650, 0);
    v8001[0] = 0x80, v8001[1] = 0x01, v8001[2] = 0x02, v8001[3] = 0x8A;  // size 650
    // Offset 3 is the low byte of a big-endian 32-bit value, so the item reads as 3.
    v8001[ps::kF0Item2006 + 3] = 3;
    v8001[ps::kF0Item2024 - 1] = 0;
    MemStream in(v8001);
    ASSERT_EQ(qlDevCopyStrmPrmToRawObj(in.get(), o), 0);
    EXPECT_EQ(Get32(o.edit, ps::kF0Item2006), 3);
    EXPECT_EQ(Get32(o.edit, ps::kF0Item2024), 0);
    EXPECT_EQ(Get16(o.edit, ps::kVersion), kParamSetVersion);
    // Bytes not set above are zero, so the stream itself names no model. The object of model
    // 0x01370000 accepts it and ends up with its own id and the current version.
    EXPECT_EQ(static_cast<uint32_t>(Get32(o.edit, ps::kF0ModelId)), 0x01370000u);

    CoreObject otherHolder(0x01380000);
    auto& other = otherHolder.Ready();
    const qlDevT_ParamSet before = other.edit;
    MemStream again(v8001);
    // The very same bytes are refused by an object of model 0x01380000, whose edit set must stay
    // as it was.
    EXPECT_EQ(qlDevCopyStrmPrmToRawObj(again.get(), other), kDifferent);
    EXPECT_EQ(0, std::memcmp(before.bytes, other.edit.bytes, kParamSetSize));
}

TEST(ParamStream, OlderFamily1LayoutMovesToItsPlace)
{
    CoreObject h(0x01190000);
    auto& o = h.Ready();
    std::vector<uint8_t> older(654, 0);
    older[0] = 0x80, older[1] = 0x02, older[2] = 0x02, older[3] = 0x8E;  // size 654
    const uint8_t model[] = {0x01, 0x19, 0x00, 0x00};
    std::memcpy(&older[290], model, 4);
    std::memcpy(&older[302 + 20], model, 4);  // the family-1 model id of the older layout
    older[302 + 7] = 1;                        // item 0x2008 = 1 at the older place
    older[650 + 3] = 4;                        // item 0x1007 = 4
    MemStream in(older);
    ASSERT_EQ(qlDevCopyStrmPrmToRawObj(in.get(), o), 0);
    // The results are looked up at the present offsets, so a plain copy of the old layout would
    // fail. The item was written in bytes 306 to 309, with its low byte last.
    EXPECT_EQ(Get32(o.edit, ps::kF1Item2008), 1);
    EXPECT_EQ(Get32(o.edit, ps::kF1ColourMode), 4);
}

TEST(ParamStream, AWhiteBalanceTheFileCannotHaveKeepsTheOldOne)
{
    CoreObject h(0x01380000);
    auto& o = h.Property(6, {3}).Ready();
    // Starts as a copy of the object's own set, so the model fits and nothing but the two changed
    // fields can matter.
    qlDevT_ParamSet written = o.edit;
    Set32(written, ps::kF0WhiteBalance, 6);
    Set32(written, ps::kF0Item2006, 5);
    // The stream is stored in swapped order, so the set is converted before it is read back.
    SwapParamSet(written.bytes, false);
    MemStream in(std::vector<uint8_t>(written.bytes, written.bytes + kParamSetSize));
    ASSERT_EQ(qlDevCopyStrmPrmToRawObj(in.get(), o), 0);
    EXPECT_EQ(Get32(o.edit, ps::kF0WhiteBalance), 3);
    // The refusal covers the white balance alone: the other changed item is still taken over.
    EXPECT_EQ(Get32(o.edit, ps::kF0Item2006), 5);
}

TEST(ParamStream, TintsetModeNeedsItsBlock)
{
    CoreObject h(0x01380000);
    auto& o = h.Ready();
    // Goes straight into the reflected set, which is what the writer takes its values from. No
    // block is supplied with mode 100, so the write must fail.
    Set32(o.reflected, ps::kF0ColourMode, 100);
    MemStream out;
    EXPECT_EQ(qlDevCopyRawObjPrmToStrm(o, out.get()), kErrNullPointer);
}

}  // namespace
}  // namespace devtest
