// RAW objects: the family table, the header-record collector, the tag-153 search, creation
// through the stand-in parse library and modules, plural objects and disposal.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteWriter.h"
#include "LbPlugInFolder.h"
#include "LbRawObject.h"
#include "SecondLineRawFile.h"
#include "devlibB.h"
#include "memory/qlHandleMemory.h"

using namespace devlibb;
using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::ByteWriter;

namespace {

// Models that are not listed split on the top bit: 0x80001234 falls back to family 7,
// sub-generation 7, while 0x00001234 is refused with status 7.
TEST(LbFamilyTable, ModelsMapToFamilyAndSubGeneration)
{
    struct Case {
        uint32_t model;
        int32_t status, family, sub;
    } cases[] = {
        {0x01140000, 0, 1, 0}, {0x80000167, 0, 2, 2}, {0x01668000, 0, 3, 1}, {0x80000170, 0, 3, 2},
        {0x80000188, 0, 4, 1}, {0x80000175, 0, 5, 0}, {0x80000189, 0, 6, 0}, {0x80000236, 0, 7, 0},
        {0x80000232, 0, 7, 1}, {0x80000176, 0, 7, 5}, {0x80000254, 0, 7, 6}, {0x80001234, 0, 7, 7},
        {0x00001234, 7, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at -1, so the zeros expected for the refused model show that the outputs are
        // written on failure too.
        int32_t family = -1, sub = -1;
        EXPECT_EQ(qlFamilyOfModel(c.model, &family, &sub), c.status) << std::hex << c.model;
        EXPECT_EQ(family, c.family) << std::hex << c.model;
        EXPECT_EQ(sub, c.sub) << std::hex << c.model;
    }
}

// The collector writes into a table that the fixture owns. The table is declared first because the
// stream's initialiser needs it, and the destructor disposes the stream before it frees the table.
struct Collector : ::testing::Test {
    HeaderRecordTable* table = static_cast<HeaderRecordTable*>(qlAllocMem(sizeof(HeaderRecordTable)));
    qllStream* stream = qlCreateHeaderCollector(table);
    ~Collector() override
    {
        qlDisposeHeaderCollector(stream);
        qlFreeMem(table);
    }
    void Write(const qltest::Bytes& bytes)
    {
        // The count goes in as the bytes offered and comes back as the bytes taken. The status
        // starts at 1, so success has to be written by the call.
        uint32_t n = uint32_t(bytes.size());
        qllStatus status = 1;
        stream->write(stream->context, bytes.data(), &n, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(n, bytes.size());
    }
    const uint8_t* Slot(uint16_t id, uint32_t* capacity)
    {
        return HeaderSlot(*table, id, capacity);
    }
};

TEST_F(Collector, KeepsTheLastRecordOfAnIdAndCutsLongOnes)
{
    ByteWriter w;
    // A record is a 16-bit id, a 32-bit data length and the data: here id 134 with 10 bytes, that
    // is five words. The second record has the same id and must replace the first.
    w.u16(134).u32(10).u16(1).u16(2).u16(3).u16(640).u16(480);
    w.u16(134).u32(10).u16(9).u16(8).u16(7).u16(320).u16(240);
    // 2000 bytes are more than this id's slot can hold.
    w.u16(38).u32(2000).zeros(2000);
    w.u16(999).u32(2).u16(5);  // no slot: skipped, not counted
    Write(w.take());
    uint32_t capacity = 0;
    const uint8_t* r134 = Slot(134, &capacity);
    // Offset 12 is 6 bytes of id and length plus three words, so it holds the fourth word: 320
    // from the second record, not 640 from the first.
    EXPECT_EQ(qltest::readU16({r134, r134 + 16}, 12, qltest::Endian::Little), 320);
    const uint8_t* r38 = Slot(38, &capacity);
    EXPECT_EQ(capacity, 1158u);
    // The slot keeps the announced length of 2000 although its capacity is 1158, so a reader must
    // limit itself by the capacity and not by the stored length.
    EXPECT_EQ(qltest::readU32({r38, r38 + 6}, 2, qltest::Endian::Little), 2000u);
    // Both records of id 134 count, and id 38 makes three.
    EXPECT_EQ(table->recordCount, 3u);
}

TEST_F(Collector, IgnoresShortWritesAndStopsAtTheEndOfTheWrite)
{
    // Id 58 announces 4 bytes but only one follows. The whole write is 7 bytes long and leaves no
    // record at all.
    Write({58, 0, 4, 0, 0, 0, 1});
    EXPECT_EQ(table->recordCount, 0u);
    // A record announcing more data than was written is kept only as far as it came.
    ByteWriter w;
    // The first record is complete. The second, id 6, announces 1000 bytes and brings two.
    w.u16(58).u32(4).u32(0x80000175).u16(6).u32(1000).u16(7);
    Write(w.take());
    uint32_t capacity = 0;
    const uint8_t* r6 = Slot(6, &capacity);
    EXPECT_EQ(r6[0], 6);
    // Data starts at offset 6, so offsets 6 and 7 hold the word that came. Offset 8 is the first
    // byte that never arrived and must read 0.
    EXPECT_EQ(r6[6], 7);
    EXPECT_EQ(r6[8], 0);
}

TEST(LbTaggedEntry, FindsAKeyInsideItsGroupAndNeverReadsPastTheData)
{
    // {unused, groups 1, {two words, 2 entries, {7, 1, 5}, {514, 1, 1}}}
    std::vector<uint32_t> words = {0, 1, 0, 0, 2, 7, 1, 5, 514, 1, 1};
    // The size is in bytes, 44 for these 11 words. The search steps over the entry with key 7, and
    // the result points at the data of entry 514, past its key and length, so it reads the last 1.
    const uint32_t* found = qlFindTaggedEntry(words.data(), uint32_t(words.size() * 4), 514);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, 1u);
    EXPECT_EQ(qlFindTaggedEntry(words.data(), uint32_t(words.size() * 4), 515), nullptr);
    // Cut before the matching entry's data.
    EXPECT_EQ(qlFindTaggedEntry(words.data(), 40, 514), nullptr);
    // An entry length that points far beyond the data.
    words[6] = 0xFFFFFFF0;
    // words[6] is the length of the entry in front of 514. Stepping over it must end the search,
    // even where the sum would wrap in 32 bits.
    EXPECT_EQ(qlFindTaggedEntry(words.data(), uint32_t(words.size() * 4), 514), nullptr);
    // 8 bytes hold just the two leading words, so there is no group to look into.
    EXPECT_EQ(qlFindTaggedEntry(words.data(), 8, 0), nullptr);
}

// All tests of this fixture share one started library with every module. The modules' call
// counters therefore carry over from test to test, and a test that counts calls must reset them
// first.
struct LbObjects : ::testing::Test {
    static PlugInFolder& Folder()
    {
        static PlugInFolder folder = [] {
            PlugInFolder f(lbtest::Everything());
            f.Init();
            return f;
        }();
        return folder;
    }
    // The signature comes from the public header through decltype, which does not evaluate its
    // operand, while the address comes from the copy loaded in the folder.
    decltype(&QLDevelopCreateRAWObject) create = Folder().Function<decltype(create)>("QLDevelopCreateRAWObject");
    decltype(&QLDevelopCreatePluralRAWObject) plural =
        Folder().Function<decltype(plural)>("QLDevelopCreatePluralRAWObject");
    decltype(&QLDevelopDisposeRAWObject) dispose = Folder().Function<decltype(dispose)>("QLDevelopDisposeRAWObject");
    decltype(&QLDevelopUnFocusRAWObject) unfocus = Folder().Function<decltype(unfocus)>("QLDevelopUnFocusRAWObject");
    decltype(&QLDevelopReplaceStreamOfRAW) replace =
        Folder().Function<decltype(replace)>("QLDevelopReplaceStreamOfRAW");
    decltype(&QLDevelopGetParamValue) get = Folder().Function<decltype(get)>("QLDevelopGetParamValue");
};

TEST_F(LbObjects, Family7ObjectsReadTheirStyleBlockAndCustomSetting)
{
    qltest::SecondLineRawFile raw = qltest::SecondLineCamera(0x80000176);
    ByteWriter tag153;
    // The same word layout as in the tagged entry test: the second entry has key 514 and value 1,
    // which becomes customSetting.
    for (uint32_t v : {0u, 1u, 0u, 0u, 2u, 7u, 1u, 5u, 514u, 1u, 1u})
        tag153.u32(v);
    raw.makerNoteTags.push_back({153, tag153.take()});
    // Deliberately longer than the 15988-byte style block, so that the copy has to be cut.
    raw.makerNoteTags.push_back({16389, qltest::Bytes(20000, 0xAB)});
    MemStream file(raw.Build());
    qlDevBRAWHandle handle = nullptr;
    ASSERT_EQ(create(file.get(), &handle), 0);
    // The handle is the object's own address, so the test can look at fields that the public calls
    // do not return.
    const auto* o = reinterpret_cast<const qlDevT_RAWObject*>(handle);
    EXPECT_EQ(o->family, 7);
    EXPECT_EQ(o->subGeneration, 5);
    EXPECT_EQ(o->cameraStyleBlockBytes, 15988u);
    EXPECT_EQ(o->customSetting, 1);
    EXPECT_EQ(o->cameraStyleBlock[15987], 0xAB);  // the tag was cut to the block
    EXPECT_EQ(o->atCapture.family, 7);
    EXPECT_EQ(o->reflected.modelId, 0x80000176u);
    EXPECT_EQ(o->created, 1);
    // A new object starts with edit and reflected equal byte for byte, so it has no pending
    // change.
    EXPECT_EQ(std::memcmp(&o->edit, &o->reflected, sizeof o->edit), 0);
    EXPECT_EQ(dispose(handle), 0);
}

TEST_F(LbObjects, SubGenerationOneHasTheLargeBlockAndNoCustomSettingCheck)
{
    // This model is family 7, sub-generation 1. Its tag 153 also carries key 514 with value 1, yet
    // customSetting must stay 0.
    qltest::SecondLineRawFile raw = qltest::SecondLineCamera(0x80000232);
    ByteWriter tag153;
    for (uint32_t v : {0u, 1u, 0u, 0u, 1u, 514u, 1u, 1u})
        tag153.u32(v);
    raw.makerNoteTags.push_back({153, tag153.take()});
    MemStream file(raw.Build());
    qlDevBRAWHandle handle = nullptr;
    ASSERT_EQ(create(file.get(), &handle), 0);
    const auto* o = reinterpret_cast<const qlDevT_RAWObject*>(handle);
    // The test adds no tag 16389, so the block size follows from the sub-generation and not from
    // the file's data.
    EXPECT_EQ(o->cameraStyleBlockBytes, 49288u);
    EXPECT_EQ(o->customSetting, 0);
    EXPECT_EQ(dispose(handle), 0);
}

TEST_F(LbObjects, CreationFailuresLeaveNoObject)
{
    // Starts as a non-null value, so the null check after the first failure proves that the call
    // clears the handle itself.
    qlDevBRAWHandle handle = reinterpret_cast<qlDevBRAWHandle>(1);
    EXPECT_EQ(create(nullptr, &handle), 0x5000062);
    EXPECT_EQ(handle, nullptr);
    // The stream is a well-formed file whose model is not in the family table, so the refusal is
    // 0x5000007 and not a parse code.
    MemStream unknown(qltest::SecondLineCamera(0x00001234).Build());
    EXPECT_EQ(create(unknown.get(), &handle), 0x5000007);
    EXPECT_EQ(handle, nullptr);
    MemStream notRaw(qltest::Bytes(100, 0x11));
    EXPECT_EQ(create(notRaw.get(), &handle), 0x0400002C);  // the parse library's code, unchanged
    EXPECT_EQ(handle, nullptr);
}

TEST_F(LbObjects, OptionAreaAndWhiteBalanceComeFromTheParse)
{
    qltest::SecondLineRawFile raw = qltest::SecondLineCamera(0x80000175);
    raw.optionArea = qltest::Bytes(300, 0x5A);
    MemStream file(raw.Build());
    qlDevBRAWHandle handle = nullptr;
    ASSERT_EQ(create(file.get(), &handle), 0);
    const auto* o = reinterpret_cast<const qlDevT_RAWObject*>(handle);
    uint32_t length = 0;
    const uint8_t* slot71 = HeaderRecord(*o, 71, nullptr);
    ASSERT_NE(slot71, nullptr);
    // The length lies at offset 2, behind the 16-bit id. It is copied out because a 32-bit read
    // there could be misaligned.
    std::memcpy(&length, slot71 + 2, 4);
    EXPECT_EQ(length, 300u);
    // The last of the 300 bytes, which shows that the option area arrived complete.
    EXPECT_EQ(o->optionArea[299], 0x5A);
    EXPECT_EQ(o->atCapture.whiteBalanceFallback, 3);
    EXPECT_EQ(dispose(handle), 0);
}

TEST_F(LbObjects, ModuleCallsFollowTheFamilyRouting)
{
    lbtest::StandInModule t50 = Folder().Module("rawmodT50");
    // Clears counts left by earlier tests in the shared folder, since the checks below expect
    // exactly one call of each sort.
    t50.Reset();
    MemStream file(qltest::SecondLineCamera(0x80000175).Build());
    qlDevBRAWHandle handle = nullptr;
    ASSERT_EQ(create(file.get(), &handle), 0);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kCreate), 1u);
    EXPECT_EQ(unfocus(handle), 0);
    MemStream other(qltest::SecondLineCamera(0x80000175).Build());
    EXPECT_EQ(replace(handle, other.get()), 0);
    // The object holds the caller's stream pointer itself, so the new stream must outlive the
    // object or the next replacement.
    EXPECT_EQ(reinterpret_cast<const qlDevT_RAWObject*>(handle)->source, other.get());
    EXPECT_EQ(dispose(handle), 0);
    // Read after the disposal, so that each of the three calls is seen to have reached the module
    // once.
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kUnFocus), 1u);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kReplace), 1u);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kDispose), 1u);
    EXPECT_EQ(dispose(nullptr), 0x5000061);
    EXPECT_EQ(unfocus(nullptr), 0x5000061);
    EXPECT_EQ(replace(nullptr, nullptr), 0x5000061);
}

TEST_F(LbObjects, PluralObjectsHaveNoValuesAndNoModule)
{
    // The module is reset and watched to prove that disposing a plural object does not call it.
    lbtest::StandInModule t60 = Folder().Module("rawmodT60");
    t60.Reset();
    qlDevBRAWHandle handle = nullptr;
    // Created from a model id alone, with no stream and so no values at capture.
    ASSERT_EQ(plural(0x80000189, &handle), 0);
    int32_t value = 0;
    for (uint32_t kind : {0u, 1u, 5u}) {
        // The reads succeed, so a caller must recognise 0x7FFFFFFE as "no value" and cannot rely
        // on the status.
        EXPECT_EQ(get(handle, kind, 0x2004, &value), 0);
        EXPECT_EQ(value, 0x7FFFFFFE);
    }
    uint16_t curves[24];
    const auto* o = reinterpret_cast<const qlDevT_RAWObject*>(handle);
    std::memcpy(curves, o->edit.toneCurves5013, sizeof curves);
    // Block parameters are filled even here, unlike the single values read above.
    EXPECT_EQ(curves[16], 1840);
    EXPECT_EQ(curves[23], 59392);
    EXPECT_EQ(o->edit.toneCurves5016[2].count, 2);
    // The model belongs to family 6, but the edit set's own family field stays 0.
    EXPECT_EQ(o->edit.family, 0);
    // Replacing and unfocusing are accepted and do nothing visible: the source is still null
    // afterwards.
    EXPECT_EQ(replace(handle, nullptr), 0);
    EXPECT_EQ(unfocus(handle), 0);
    EXPECT_EQ(o->source, nullptr);
    EXPECT_EQ(dispose(handle), 0);
    EXPECT_EQ(t60.Calls(lbtest::StandInModule::kDispose), 0u);
    // The handle still holds the address of the disposed object here, so the null below shows that
    // a refused model clears it.
    EXPECT_EQ(plural(0x1234, &handle), 0x5000007);
    EXPECT_EQ(handle, nullptr);
}

TEST(LbBindingOrder, ALaterModuleWithTheSameIdentifierIsBound)
{
    // Has a folder of its own, because a second bundle with the same identifier would change the
    // binding for every test sharing the folder.
    PlugInFolder folder({"parselibB", "codecB", "rawmodT10"});
    // The copy must be in place before Init binds the modules. Its name sorts after "rawmodT10".
    folder.AddCopy("rawmodT10", "zzrawmodT10.bundle");
    ASSERT_EQ(folder.Init(), 0);
    auto create = folder.Function<decltype(&QLDevelopCreateRAWObject)>("QLDevelopCreateRAWObject");
    auto dispose = folder.Function<decltype(&QLDevelopDisposeRAWObject)>("QLDevelopDisposeRAWObject");
    MemStream file(qltest::SecondLineCamera(0x01140000).Build());
    qlDevBRAWHandle handle = nullptr;
    ASSERT_EQ(create(file.get(), &handle), 0);
    // Each copy keeps its own counters, so these show which one was bound: the later copy gets the
    // call and the earlier one none.
    EXPECT_EQ(folder.Module("zzrawmodT10").Calls(lbtest::StandInModule::kCreate), 1u);
    EXPECT_EQ(folder.Module("rawmodT10").Calls(lbtest::StandInModule::kCreate), 0u);
    EXPECT_EQ(dispose(handle), 0);
}

}  // namespace
