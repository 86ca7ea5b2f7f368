/*
 * Exercises the ways a RAW object's parameters travel: value files written and read by kind,
 * memory images copied out and in, and a received set applied to an object. Writers take their
 * data from reflected and readers fill edit, so a full round trip has to copy edit to reflected in
 * between. MemStream supplies the growing stream for both directions, and Make sets up the object
 * by family, sub-generation and model id. Refusals are checked by their code and in places by an
 * edit set that must stay unchanged.
 */
#include "FamilyFixture.h"
#include "LbStatus.h"
#include "ParamCarriers.h"
#include "streams/qlStreams.h"

namespace devlibb::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A growing memory stream holding bytes, or empty.
class MemStream {
public:
    explicit MemStream(const Bytes& bytes = {})
        : m_stream(qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "test"))
    {
        // The stream is closed again after filling because ReadParamValueFile opens it itself. An
        // empty MemStream is never opened here, so a writer under test finds it fresh.
        if (!bytes.empty()) {
            qllStatus status = 0;
            m_stream->open(m_stream->context, QLL_OPEN_WRITE, &status);
            uint32_t n = uint32_t(bytes.size());
            m_stream->write(m_stream->context, bytes.data(), &n, &status);
            m_stream->close(m_stream->context, &status);
        }
    }
    ~MemStream() { qlDisposeMemStream(m_stream, 1); }
    qllStream* get() { return m_stream; }
    // Returns a copy, so the bytes outlive the stream; WriteStream relies on this, as its
    // MemStream is gone when it returns.
    Bytes Data() const
    {
        const auto* p = static_cast<const uint8_t*>(qlGetMemStreamBuffer(m_stream));
        return Bytes(p, p + qlGetMemStreamLength(m_stream));
    }

private:
    qllStream* m_stream;
};

class ParamCarriersTest : public FamilyTest {
protected:
    Bytes WriteStream(qlDevT_RAWObject& o)
    {
        MemStream out;
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only stand in a
        // function returning void.
        EXPECT_EQ(WriteParamValueFile(&o, 0x7021, out.get()), 0);
        return out.Data();
    }
};

TEST_F(ParamCarriersTest, ParamStreamsHaveTheirFamilysLengthAndRoundTripByteForByte)
{
    struct Case { int32_t family, sub; size_t length; } cases[] = {{1, 0, 516}, {7, 1, 8440}, {7, 2, 16636}};
    for (const Case& c : cases) {
        qlDevT_RAWObject& o = Make(c.family, c.sub, 0x80000999u);
        o.reflected.whiteBalance = 3;
        o.reflected.v2008 = -1;
        o.reflected.toneCurves5013[5] = 0x1234;
        o.reflected.toneCurves5016[2].points[23] = 77;
        o.reflected.v1020 = 4;
        const Bytes first = WriteStream(o);
        ASSERT_EQ(first.size(), c.length);
        // The word at 4 holds the stream's length less 4, which is 512 for the 516-byte case. In
        // that case the word checked at 512 is also the last one.
        EXPECT_EQ(qlLoadBE32(first.data() + 4), c.length - 4);
        EXPECT_EQ(qlLoadBE32(first.data() + 16), 0x80000999u);
        // The value words start at 20, so word 8 lies at 52, and -1 travels as 0xFFFFFFFF.
        EXPECT_EQ(qlLoadBE32(first.data() + 20 + 4 * 8), uint32_t(-1));  // 0x2008
        EXPECT_EQ(qlLoadBE32(first.data() + 92 + 4 * 5), 0x1234u);
        EXPECT_EQ(qlLoadBE32(first.data() + 512), 4u);

        // Into a second object of the model, reflected, and out again: the same bytes.
        auto target = std::make_unique<qlDevT_RAWObject>();
        // The target needs the same model id as the stream, since the reader refuses another one
        // with kErrSetsDiffer.
        target->family = c.family;
        target->subGeneration = c.sub;
        target->modelId = 0x80000999u;
        MemStream in(first);
        ASSERT_EQ(ReadParamValueFile(in.get(), 0x7021, target.get()), 0);
        EXPECT_EQ(target->edit.v2008, -1);
        EXPECT_EQ(target->edit.toneCurves5016[2].points[23], 77);
        // Without this copy the second write would not see what was just read, since it takes
        // reflected.
        target->reflected = target->edit;
        MemStream again;
        ASSERT_EQ(WriteParamValueFile(target.get(), 0x7021, again.get()), 0);
        EXPECT_EQ(again.Data(), first) << c.family << "/" << c.sub;
    }
}

TEST_F(ParamCarriersTest, DamagedStreamsAreRefusedAndLeaveTheTargetAlone)
{
    qlDevT_RAWObject& o = Make(4, 0, 0x80000100u);
    o.reflected.v2008 = 2;
    const Bytes good = WriteStream(o);
    // The value differs from the 2 in the streams, so the check after the four refused reads would
    // notice a reader that stores fields before it has validated the stream.
    o.edit.v2008 = -2;

    Bytes firstWord = good;
    firstWord[3] = 1;
    MemStream a(firstWord);
    EXPECT_EQ(ReadParamValueFile(a.get(), 0x7021, &o), kErrSetsDiffer);
    Bytes otherModel = good;
    // Byte 19 is the low byte of the big-endian model id at 16, so the flip turns 0x80000100 into
    // 0x80000101.
    otherModel[19] ^= 1;
    MemStream b(otherModel);
    EXPECT_EQ(ReadParamValueFile(b.get(), 0x7021, &o), kErrSetsDiffer);
    Bytes tooManyPoints = good;
    // A curve holds 24 numbers, that is 12 x/y pairs, so a count of 13 is one too many.
    tooManyPoints[188 + 3] = 13;  // curve 1's point count
    MemStream points(tooManyPoints);
    EXPECT_EQ(ReadParamValueFile(points.get(), 0x7021, &o), kErrSetsDiffer);
    MemStream c(Bytes(good.begin(), good.begin() + 300));
    EXPECT_NE(ReadParamValueFile(c.get(), 0x7021, &o), 0);
    EXPECT_EQ(o.edit.v2008, -2);

    // A stream that cannot seek back to its length word is refused before anything is written.
    MemStream out;
    // The copy shares its context with out, so a byte written through noSeek would show up in
    // out.Data().
    qllStream noSeek = *out.get();
    noSeek.seek = nullptr;
    EXPECT_EQ(WriteParamValueFile(&o, 0x7021, &noSeek), kErrStreamLacksCallback);
    EXPECT_EQ(out.Data().size(), 0u);
}

TEST_F(ParamCarriersTest, ApplyingTakesCoefficientsWithTheWhiteBalance)
{
    qlDevT_RAWObject& o = Make(5, 0, 0x80000100u);
    qlDevT_ParamSet received{};
    received.modelId = 0x80000100u;
    received.whiteBalance = 6;
    received.clickPoint = 5;
    // The received valid flag is 0, yet the object ends up with 1: the flag follows from the
    // coefficients. Four non-zero values give 1, and the zero put into the third one below gives
    // 0.
    received.clickWB = {0, {1, 2, 3, 4}};
    ASSERT_EQ(ApplyParamSet(received, &o), 0);
    // The received setting 6 moves to the fallback, and -2 takes its place so that the
    // coefficients are what counts.
    EXPECT_EQ(o.edit.whiteBalance, -2);
    EXPECT_EQ(o.edit.whiteBalanceFallback, 6);
    EXPECT_EQ(int32_t(o.edit.clickWB.valid), 1);
    EXPECT_EQ(o.edit.clickPoint, kParamEnd);
    received.clickWB.coefficient[2] = 0;
    ApplyParamSet(received, &o);
    EXPECT_EQ(int32_t(o.edit.clickWB.valid), 0);
    // A set that already carries -2 hands on its own fallback, 9, instead of having -2 recorded as
    // one.
    received.whiteBalance = -2;
    received.whiteBalanceFallback = 9;
    ApplyParamSet(received, &o);
    EXPECT_EQ(o.edit.whiteBalanceFallback, 9);
    received.modelId = 1;
    EXPECT_EQ(ApplyParamSet(received, &o), kCarrierMismatch);
}

TEST_F(ParamCarriersTest, AFamilySevenUserStyleArrivesAsAFileStyleUnderItsName)
{
    qlDevT_RAWObject& o = Make(7, 5, 0x80000176u);
    o.edit.styleParamTable[7] = 42;
    o.edit.looksetNameCount = 1;
    o.edit.looksetNames[0] = {130, "Own"};
    qlDevT_ParamSet received{};
    received.modelId = 0x80000176u;
    received.looksetId = 65;
    // The name sits in slot 2 while the lookset is 65, so it has to be found by its style id and
    // not by position.
    received.looksetNames[2].styleId = 65;
    std::memcpy(received.looksetNames[2].name, "Sent from afar", 15);
    received.styleParamTable[7] = 1;
    ASSERT_EQ(ApplyParamSet(received, &o), 0);
    EXPECT_EQ(o.edit.looksetId, -2);
    // The object keeps its own 42; the received table's 1 is not taken over for a user style.
    EXPECT_EQ(o.edit.styleParamTable[7], 42);
    ASSERT_EQ(o.edit.looksetNameCount, 2u);
    EXPECT_EQ(o.edit.looksetNames[0].styleId, 130);
    EXPECT_EQ(o.edit.looksetNames[1].styleId, -2);
    EXPECT_STREQ(o.edit.looksetNames[1].name, "Sent from afar");
    // Again: the -2 entry is reused.
    ApplyParamSet(received, &o);
    EXPECT_EQ(o.edit.looksetNameCount, 2u);
    // Preset 130 keeps its id, unlike 65, which became -2, and it adds no name entry.
    received.looksetId = 130;
    ApplyParamSet(received, &o);
    EXPECT_EQ(o.edit.looksetId, 130);
    EXPECT_EQ(o.edit.looksetNameCount, 2u);
}

TEST_F(ParamCarriersTest, ParameterSetImagesCarryTheMemoryForm)
{
    qlDevT_RAWObject& o = Make(4, 0, 0x80000100u);
    o.reflected.v2009 = 2;
    MemStream image;
    ASSERT_EQ(CopyParamSetImageOut(&o, image.get()), 0);
    const Bytes bytes = image.Data();
    ASSERT_EQ(bytes.size(), 16436u);
    // The image is in host byte order and has v2009 at 52, where the big-endian value files tested
    // above have 0x2008. Offsets of one form cannot be used for the other.
    EXPECT_EQ(qlLoadHost32(bytes.data() + 52), 2u);
    auto target = std::make_unique<qlDevT_RAWObject>();
    target->family = 4;
    target->modelId = 0x80000100u;
    MemStream in(bytes);
    ASSERT_EQ(CopyParamSetImageIn(in.get(), target.get()), 0);
    EXPECT_EQ(target->edit.v2009, 2);
    target->modelId = 0x80000101u;
    MemStream again(bytes);
    EXPECT_EQ(CopyParamSetImageIn(again.get(), target.get()), kErrSetsDiffer);
    // A single missing byte is enough for a refusal, so the reader needs the full 16436 bytes.
    MemStream shorter(Bytes(bytes.begin(), bytes.end() - 1));
    EXPECT_NE(CopyParamSetImageIn(shorter.get(), target.get()), 0);
}

TEST_F(ParamCarriersTest, ToneCurveFilesByFamily)
{
    qlDevT_RAWObject& o = Make(4, 0, 0x80000100u);
    o.reflected.toneCurves5016[0].count = 3;
    for (int i = 0; i < 24; ++i)
        o.reflected.toneCurves5016[0].points[i] = uint16_t(10 + i);
    o.reflected.toneCurves5016[1].count = 2;
    o.reflected.toneCurves5016[2].count = 2;
    for (uint32_t kind : {0x5017u, 0x5013u}) {
        MemStream out;
        ASSERT_EQ(WriteParamValueFile(&o, kind, out.get()), 0);
        const Bytes file = out.Data();
        // The size is the 4-byte version plus three curves of 50 bytes, each a 16-bit count and 24
        // 16-bit numbers.
        ASSERT_EQ(file.size(), 154u);
        EXPECT_EQ(qlLoadBE32(file.data()), 2u);
        EXPECT_EQ(qlLoadBE16(file.data() + 4), 3);
        EXPECT_EQ(qlLoadBE16(file.data() + 6 + 2 * 5), 15);  // point 3's y
        // The object holds 16 in points[6], but the count of 3 covers just the first six numbers,
        // so the writer puts 0 there.
        EXPECT_EQ(qlLoadBE16(file.data() + 6 + 2 * 6), 0);   // point 4 lies beyond the count

        // Clearing edit makes sure that the values checked next come from the file, also in the
        // second pass of the loop.
        o.edit = {};
        MemStream in(file);
        ASSERT_EQ(ReadParamValueFile(in.get(), kind, &o), 0);
        EXPECT_EQ(o.edit.toneCurves5016[0].count, 3);
        EXPECT_EQ(o.edit.toneCurves5016[0].points[5], 15);
        EXPECT_EQ(o.edit.toneCurves5016[0].points[6], 0);
    }
    Bytes tooMany(154, 0);
    qlStoreBE32(tooMany.data(), 2);
    qlStoreBE16(tooMany.data() + 4, 13);
    MemStream damaged(tooMany);
    EXPECT_EQ(ReadParamValueFile(damaged.get(), 0x5016, &o), kErrSetsDiffer);
    // Version 1 is refused for this family 4 object, while the family 2 object below reads it.
    MemStream wrongVersion(Bytes{0, 0, 0, 1});
    EXPECT_EQ(ReadParamValueFile(wrongVersion.get(), 0x5016, &o), kErrSetsDiffer);

    qlDevT_RAWObject& two = Make(2, 0, 0x80000100u);
    Bytes v1(100, 0);
    qlStoreBE32(v1.data(), 1);
    // Version 1 entries take 32 bits in the file, and the reader keeps the low 16: 0xABCD0123
    // arrives as 0x0123.
    qlStoreBE32(v1.data() + 4, 0xABCD0123);
    MemStream curve(v1);
    ASSERT_EQ(ReadParamValueFile(curve.get(), 0x5013, &two), 0);
    EXPECT_EQ(two.edit.toneCurves5013[0], 0x0123);

    Make(1, 0);
    MemStream none;
    EXPECT_EQ(WriteParamValueFile(m_object.get(), 0x5016, none.get()), kErrNotSupported);
}

TEST_F(ParamCarriersTest, WhiteBalanceFilesAndTheEntryRules)
{
    qlDevT_RAWObject& o = Make(4, 2, 0x80000100u);
    MemStream empty;
    // Success does not mean that a file came out: the writer returns 0 here and leaves the stream
    // empty.
    EXPECT_EQ(WriteParamValueFile(&o, 0x7018, empty.get()), 0);
    EXPECT_EQ(empty.Data().size(), 0u);

    qlDevT_RAWObject& two = Make(2, 0, 0x80000100u);
    two.reflected.clickWB = {1, {1, 2, 2, 3}};
    MemStream out;
    ASSERT_EQ(WriteParamValueFile(&two, 0x7018, out.get()), 0);
    const Bytes file = out.Data();
    ASSERT_EQ(file.size(), 516u);
    EXPECT_EQ(qlLoadBE32(file.data()), 1u);
    EXPECT_EQ(qlLoadBE32(file.data() + 8), 2u);
    MemStream in(file);
    two.edit = {};
    ASSERT_EQ(ReadParamValueFile(in.get(), 0x7018, &two), 0);
    EXPECT_EQ(int32_t(two.edit.clickWB.coefficient[3]), 3);

    // A model whose file the writer gives version 5 reads version 5 back, and no other.
    qlDevT_RAWObject& seven = Make(7, 2, 0x80000169u);
    // The negative coefficient shows that the sign survives the trip through the unsigned
    // big-endian words.
    seven.reflected.clickWB = {1, {-5, 6, 7, 8}};
    MemStream five;
    ASSERT_EQ(WriteParamValueFile(&seven, 0x7018, five.get()), 0);
    Bytes written = five.Data();
    ASSERT_EQ(qlLoadBE32(written.data()), 5u);
    MemStream back(written);
    ASSERT_EQ(ReadParamValueFile(back.get(), 0x7018, &seven), 0);
    EXPECT_EQ(int32_t(seven.edit.clickWB.coefficient[0]), -5);
    qlStoreBE32(written.data(), 4);
    MemStream unknown(written);
    EXPECT_EQ(ReadParamValueFile(unknown.get(), 0x7018, &seven), kErrSetsDiffer);

    // Family 7 alone does not decide whether the kind is supported: the object before this one
    // could write it, and this one, with another sub-generation and model id, is refused.
    Make(7, 1, 0x80000213u);
    MemStream refused;
    EXPECT_EQ(WriteParamValueFile(m_object.get(), 0x7018, refused.get()), kErrNotSupported);

    // Entry rules: missing arguments, a Lookset file cannot be written, a stream that does not open.
    EXPECT_EQ(ReadParamValueFile(nullptr, 0x7018, m_object.get()), 96);
    MemStream lookset;
    EXPECT_EQ(WriteParamValueFile(m_object.get(), 0x1022, lookset.get()), kErrNotSupported);
    EXPECT_EQ(WriteParamValueFile(m_object.get(), 0x1234, lookset.get()), kErrNotSupported);
    // A lambda that converts to a plain function pointer cannot capture, so the counter is static.
    // It is reset by hand because a static keeps its value when the test is repeated in one
    // process.
    static int closes = 0;
    closes = 0;
    qllStream shut = *lookset.get();
    shut.open = [](void*, uint16_t, qllStatus* status) { *status = 5; };
    shut.close = [](void*, qllStatus*) { ++closes; };
    // The stream's own status 5 is not passed on; the caller gets the library's code for a failed
    // open. Since the open failed, close must not be called either.
    EXPECT_EQ(ReadParamValueFile(&shut, 0x7018, m_object.get()), kLibraryBase | 0xA3);
    EXPECT_EQ(closes, 0);
    qllStream noRead = *lookset.get();
    // A missing read callback counts as a null argument, unlike the writer's missing seek, which
    // has its own code.
    noRead.read = nullptr;
    EXPECT_EQ(ReadParamValueFile(&noRead, 0x7018, m_object.get()), kErrNullArgument);
}

TEST_F(ParamCarriersTest, LooksetFilesNeedAFamilySevenObjectAndTheParser)
{
    Make(3, 1);
    MemStream file(Bytes(16, 0));
    EXPECT_EQ(ReadParamValueFile(file.get(), 0x1022, m_object.get()), kErrNotSupported);
    Make(7, 5, 0x80000176u);
    // The family check now passes, so the same 16 bytes get as far as the parser, and its absence
    // decides the result.
    EXPECT_EQ(ReadParamValueFile(file.get(), 0x1022, m_object.get()), kLibraryBase | kMissing);
}

}  // namespace
}  // namespace devlibb::test
