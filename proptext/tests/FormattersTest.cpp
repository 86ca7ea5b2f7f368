// The value formatters against the texts their rules give, worked out by hand.
#include <gtest/gtest.h>

#include <ctime>

#include "PropertyFixture.h"
#include "ptFormatters.h"

namespace {

using pttest::PropertyRun;
using pttest::RunStream;

// An exposure step value and the text it must give.
struct StepsCase {
    float value;
    const char* text;
};

// The input is a rounded decimal, and the text shows the nearest usual fraction: 0.3 and 1.33 are
// read as thirds, 0.5 as a half. For -1.7 the sign stands once before the whole part, and the
// fraction follows without its own: \"-1 2/3\". Zero has no sign.
TEST(ExposureSteps, WholeStepsAndThirdsAndHalves)
{
    const StepsCase cases[] = {{0.3f, "+1/3"}, {2.0f, "+2"},     {-1.7f, "-1 2/3"}, {1.33f, "+1 1/3"},
                               {-0.5f, "-1/2"}, {0.0f, "0"},     {0.7f, "+2/3"},    {-3.0f, "-3"}};
    for (const StepsCase& c : cases)
        EXPECT_EQ(pt::formatExposureSteps(c.value), c.text) << c.value;
}

struct FractionCase {
    int32_t a, b;
    const char* text;
};

// The fraction is split but not reduced: 2/4 stays \"2/4\", while 7/2 is 3 with a remainder of 1,
// so \"3 1/2\". A remainder of 0 leaves the whole number alone, as 6/3 shows, and a denominator of
// 0 gives \"0\" instead of a division.
TEST(Fraction, ProperImproperWholeAndZero)
{
    const FractionCase cases[] = {{-4, 3, "-1 1/3"}, {2, 4, "2/4"}, {6, 3, "2"}, {0, 5, "0"}, {5, 0, "0"},
                                  {1, -3, "1/3"},    {7, 2, "3 1/2"}};
    for (const FractionCase& c : cases)
        EXPECT_EQ(pt::formatFraction(c.a, c.b), c.text) << c.a << "/" << c.b;
}

TEST(Fraction, RefusesMissingBufferAndCutsToCapacity)
{
    EXPECT_EQ(pt::formatFraction(nullptr, 16, 1, 2), -1);
    // The array starts without a terminator, so reading it as a string below works only if the
    // formatter has written one.
    char text[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(pt::formatFraction(text, 0, 1, 2), -1);
    EXPECT_EQ(text[0], 'x');
    // The full text \"-1 1/3\" has six characters. A capacity of 4 leaves room for three and the
    // terminator, and the return value is the length stored, not the length wanted.
    EXPECT_EQ(pt::formatFraction(text, 4, -4, 3), 3);
    EXPECT_STREQ(text, "-1 ");
}

struct ApexCase {
    float apex;
    const char* text;
};

TEST(ShutterFromApex, FirstRowAtOrAboveTheValue)
{
    // APEX times 32 against the thresholds: 5.0 is 160 (row 1/30 up to 163), -6 is -192 (row 0).
    const ApexCase cases[] = {{5.0f, "1/30"}, {-6.0f, "30"}, {6.97f, "1/125"}, {40.0f, "1/16000"}, {0.0f, "1"}};
    for (const ApexCase& c : cases)
        EXPECT_EQ(pt::formatShutterFromApex(c.apex), c.text) << c.apex;
    // The padded form replaces \"1/\" with a space, and marks whole seconds with a double quote:
    // an APEX value of -1 is 2 seconds.
    EXPECT_EQ(pt::formatShutterFromApexPadded(5.0f), " 30");
    EXPECT_EQ(pt::formatShutterFromApexPadded(-1.0f), "2\"");
}

TEST(ShutterFromApex, TheFirstLineTableHasNoThreeHundredth)
{
    // 8.2 is 262, the 1/300 row of the full table; the first line's table goes on to 1/320.
    EXPECT_EQ(pt::formatShutterFromApex(8.2f), "1/300");
    // The same value gives different texts depending on the table passed in; without a second
    // argument the full table is used.
    EXPECT_EQ(pt::formatShutterFromApex(8.2f, pt::firstLineShutterTable()), "1/320");
    EXPECT_EQ(pt::firstLineShutterTable().size(), 70u);
}

TEST(ApertureFromApex, TableModelLimitsAndLimitWords)
{
    // By formula an f-number is 2 to the power of half the APEX value: 3.0 gives 2.83, shown as
    // 2.8. For 20 the formula would give 1024, yet the text is 91, so the texts come from table
    // rows and not from the formula.
    EXPECT_EQ(pt::formatApertureFromApex(3.0f, nullptr, 0, 0), "2.8");
    EXPECT_EQ(pt::formatApertureFromApex(20.0f, nullptr, 0, 0), "91");
    EXPECT_EQ(pt::formatApertureFromApex(4.97f, "Other", 0, 0), "5.6");
    // A limited model shows its own text up to its limit, the table above it.
    const pt::ApertureLimit& limited = pt::apertureLimits()[0];
    // Model and text are taken from the first limit entry itself, so the test does not depend on
    // which model that is, only on its limit lying between 2.5 and 5.0.
    EXPECT_EQ(pt::formatApertureFromApex(2.5f, limited.model, 0, 0), limited.text);
    EXPECT_EQ(pt::formatApertureFromApex(5.0f, limited.model, 0, 0), "5.6");
    // Limit words: an f-number in tenths, shown while the value is at most the second word.
    EXPECT_EQ(pt::formatApertureFromApex(2.0f, "Other", 27, 70), "2.7");
    // 110 tenths are shown as \"11\" without a decimal, 27 tenths as \"2.7\". In 32nds of an APEX
    // unit, 2.0 is 64 and 3.0 is 96, on either side of the limit 70, so for 3.0 the table's
    // \"2.8\" appears again.
    EXPECT_EQ(pt::formatApertureFromApex(2.0f, "Other", 110, 70), "11");
    EXPECT_EQ(pt::formatApertureFromApex(3.0f, "Other", 27, 70), "2.8");
}


TEST(ExifTexts, ExposureTimeAndFNumberFromRationals)
{
    struct Case {
        std::initializer_list<uint32_t> time;
        const char* text;
    };
    // Times below a second are shown as one over a number, so 10/1250 gives the same text as
    // 1/125. From a second upwards the quotient is shown: 3/2 is \"1.5\".
    const Case cases[] = {{{1, 125}, "1/125"}, {{10, 1250}, "1/125"}, {{2, 1}, "2"}, {{3, 2}, "1.5"}};
    for (const Case& c : cases) {
        PropertyRun run;
        run.longs(0x2D, c.time);
        RunStream stream(run);
        // PropertyBuffers takes an array of streams and its length. The run, the stream and the
        // array are kept as locals beside it for as long as it is read.
        qllStream* streams[] = {stream.get()};
        const pt::PropertyBuffers p(streams, 1);
        EXPECT_EQ(pt::formatExifShutter(p), c.text);
    }
    PropertyRun run;
    run.longs(0x2E, {56, 10}).longs(0x2F, {7, 1});
    RunStream stream(run);
    qllStream* streams[] = {stream.get()};
    const pt::PropertyBuffers p(streams, 1);
    EXPECT_EQ(pt::formatExifAperture(p), "5.6");
}

TEST(ExifTexts, ApexFallbacksAndUnusableValues)
{
    PropertyRun run;
    // The exposure time 0/0 cannot be used, so the shutter falls back to the APEX value 7/1 in
    // property 0x2F. There is no f-number at all, so the aperture is worked out from 5/1 in
    // property 0x30.
    run.longs(0x2D, {0, 0}).longs(0x2F, {7, 1}).longs(0x30, {5, 1});
    RunStream stream(run);
    qllStream* streams[] = {stream.get()};
    const pt::PropertyBuffers p(streams, 1);
    EXPECT_EQ(pt::formatExifShutter(p), "0.007812");  // 1 / 2^7
    // The padded form shows the reciprocal of the time, 2^7 = 128, where the plain form shows the
    // time itself with six decimals.
    EXPECT_EQ(pt::formatExifShutterPadded(p), "128");
    EXPECT_EQ(pt::formatExifAperture(p), "5.7");  // 2^(5 / 2)

    PropertyRun unset;
    // A numerator of 0x80000000 and a denominator of 0 both make a rational unusable. With nothing
    // left to fall back to, the text is empty.
    unset.longs(0x2F, {0x80000000u, 1}).longs(0x30, {3, 0});
    RunStream unsetStream(unset);
    qllStream* unsetStreams[] = {unsetStream.get()};
    const pt::PropertyBuffers none(unsetStreams, 1);
    EXPECT_EQ(pt::formatExifShutter(none), "");
    EXPECT_EQ(pt::formatExifAperture(none), "");
}

TEST(MakerShutter, TenthsOfASecondAndTheApexTable)
{
    qlBaseShootingProperties shooting{};
    // The APEX value is there in every case, so the first loop shows that property 0x11 comes
    // before it. Only without the property does 5.0 give \"1/30\".
    shooting.shutterSpeedValue = 5.0f;
    struct Case {
        uint16_t tenths;
        const char* plain;
        const char* padded;
    };
    // The property counts tenths of a second: 25 is 2.5 s. The padded form puts the double quote
    // where the decimal point would be, and drops the tenths when they are 0.
    const Case cases[] = {{25, "2.5", "2\"5"}, {30, "3", "3\""}};
    for (const Case& c : cases) {
        PropertyRun run;
        run.words(0x11, {c.tenths});
        RunStream stream(run);
        qllStream* streams[] = {stream.get()};
        const pt::PropertyBuffers p(streams, 1);
        EXPECT_EQ(pt::formatMakerShutter(&shooting, p), c.plain);
        EXPECT_EQ(pt::formatMakerShutterPadded(&shooting, p), c.padded);
    }
    PropertyRun none;
    RunStream stream(none);
    qllStream* streams[] = {stream.get()};
    const pt::PropertyBuffers p(streams, 1);
    EXPECT_EQ(pt::formatMakerShutter(&shooting, p), "1/30");
    EXPECT_EQ(pt::formatMakerShutter(nullptr, p), "");
}

// Builds the smallest profile with one description tag: a 128-byte header, a tag count, one
// 12-byte tag entry, then the tag's data. count is the length the tag claims for its text, and the
// name is cut to it. With count 10 the data start at 144 and the profile has 144 + 12 + 10 = 166
// bytes.
std::vector<uint8_t> iccProfile(uint32_t count, const std::string& name)
{
    std::vector<uint8_t> p(128 + 4 + 12, 0);
    // ICC numbers are big-endian, so the highest byte goes first. The lambda refers to the vector
    // by reference and index, so it still works after the resize below.
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    be32(128, 1);
    std::memcpy(&p[132], "desc", 4);
    be32(136, static_cast<uint32_t>(p.size()));
    // The tag's size covers its own 12 bytes (signature, four reserved bytes, text length) as well
    // as the text.
    be32(140, 12 + count);
    const size_t data = p.size();
    p.resize(data + 12 + count, 0);
    std::memcpy(&p[data], "desc", 4);
    be32(data + 8, count);
    std::memcpy(&p[data + 12], name.data(), std::min<size_t>(name.size(), count));
    return p;
}

TEST(IccDescription, CopiesAFittingNameAndRefusesALongOne)
{
    // The count 10 is the nine letters of the name and its terminator.
    const std::vector<uint8_t> fits = iccProfile(10, "Adobe RGB");
    char name[64] = {};
    EXPECT_EQ(pt::readIccDescription(fits.data(), static_cast<uint32_t>(fits.size()), name, sizeof name), 0);
    EXPECT_STREQ(name, "Adobe RGB");

    // 65 bytes do not fit the 64-byte buffer. The name is refused as a whole instead of being cut,
    // and the buffer keeps its old text.
    const std::vector<uint8_t> tooLong = iccProfile(65, std::string(65, 'x'));
    char untouched[64] = "keep";
    EXPECT_EQ(pt::readIccDescription(tooLong.data(), static_cast<uint32_t>(tooLong.size()), untouched, 64), -1);
    EXPECT_STREQ(untouched, "keep");

    // A tag whose data lie past the profile is skipped, not read.
    std::vector<uint8_t> cut = fits;
    // The entry still claims 22 bytes from 144 to 166, but only 158 are left, so the tag reaches 8
    // bytes past the end.
    cut.resize(cut.size() - 8);
    EXPECT_EQ(pt::readIccDescription(cut.data(), static_cast<uint32_t>(cut.size()), name, sizeof name), -1);
}

TEST(TaggedEntries, FindsAKeyAcrossGroupsAndStopsAtTheBlockEnd)
{
    PropertyRun run;
    // Word 0 unused, two groups: {id, size, 1 entry: key 0x110, 2 words}, {id, size, 1 entry: key 0x201, 1 word}.
    run.longs(0x148, {0, 2, 1, 0, 1, 0x110, 2, 7, 8, 2, 0, 1, 0x201, 1, 42});
    RunStream stream(run);
    qllStream* streams[] = {stream.get()};
    const pt::PropertyBuffers p(streams, 1);
    const pt::PropertyView block = p.find(0x148);
    const pt::TaggedEntry second = pt::findTaggedEntry(block, 0x201);
    ASSERT_TRUE(second.found());
    EXPECT_EQ(second.data(0), 42u);
    EXPECT_EQ(second.data(1), 0u) << "beyond the entry";
    EXPECT_EQ(pt::findTaggedEntry(block, 0x110).data(1), 8u);
    EXPECT_FALSE(pt::findTaggedEntry(block, 0x999).found());

    // An entry count running past the block finds nothing rather than reading on.
    PropertyRun broken;
    // The entry claims 50 words where a single one is left, so even a matching key is not
    // reported.
    broken.longs(0x148, {0, 1, 1, 0, 1, 0x110, 50, 7});
    RunStream brokenStream(broken);
    qllStream* brokenStreams[] = {brokenStream.get()};
    const pt::PropertyBuffers q(brokenStreams, 1);
    EXPECT_FALSE(pt::findTaggedEntry(q.find(0x148), 0x110).found());
}

TEST(PropertyWalk, SearchOrderAbsentRecordsAndATruncatedTail)
{
    PropertyRun first, second;
    // An empty byte list writes a record of length 0, which differs from no record: it ends the
    // search for 0x11 before the second stream's value 3 is reached.
    first.words(0x10, {1}).bytes(0x11, {});
    second.words(0x10, {2}).words(0x11, {3}).words(0x12, {4});
    std::vector<uint8_t> cut = second.data();
    cut.resize(cut.size() - 1);  // the last record's data run past the end
    RunStream a(first);
    std::vector<uint8_t> copy = cut;
    // This stream is made directly on the shortened bytes, so the vector must live as long as the
    // stream, and the test disposes of the stream itself at the end.
    qllStream* b = qlCreateMemStreamOnBuffer(static_cast<uint32_t>(copy.size()), copy.data(), 1, nullptr);
    qllStream* streams[] = {a.get(), b};
    const pt::PropertyBuffers p(streams, 2);
    EXPECT_EQ(p.word(0x10, 0), 1) << "the first stream wins";
    EXPECT_FALSE(p.has(0x11)) << "the first record of an id decides, and one of length 0 is absent";
    EXPECT_FALSE(p.has(0x12)) << "a record that runs past its buffer is not read";
    EXPECT_EQ(p.find(0x10).word(5), 0) << "words a property lacks read as 0";
    qlDisposeMemStream(b, 0);
}

TEST(FileTime, FirstNonZeroAndTheLastHourOf2035)
{
    uint32_t t = 7;
    // With both times 0 there is nothing to convert: the result is false and the output keeps its
    // old value.
    EXPECT_FALSE(pt::fileTimeToShootingTime(0, 0, &t));
    EXPECT_EQ(t, 7u);
    EXPECT_TRUE(pt::fileTimeToShootingTime(0, 1234, &t));
    EXPECT_EQ(t, 1234u);
    // -1 is not 0, so it is chosen before the 5. It does not fit a shooting time and is replaced
    // by a moment in the last hour of 2035.
    ASSERT_TRUE(pt::fileTimeToShootingTime(-1, 5, &t));
    const time_t seconds = t;
    // The fields are compared in local time, so the expected day and hour hold in whatever zone
    // the test runs.
    std::tm local{};
    localtime_r(&seconds, &local);
    EXPECT_EQ(local.tm_year + 1900, 2035);
    EXPECT_EQ(local.tm_mon + 1, 12);
    EXPECT_EQ(local.tm_mday, 31);
    EXPECT_EQ(local.tm_hour, 23);
}

}  // namespace
