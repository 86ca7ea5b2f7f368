// The builders on small property runs: where each value lands in the record and the value a
// field takes when its source is missing or unusable.
#include <gtest/gtest.h>

#include <cstring>

#include "PropertyFixture.h"
#include "pbImageProp.h"
#include "pbImagePropBuilder.h"
#include "paImageProp.h"
#include "paImagePropBuilder.h"

#include <vector>

namespace {

using pttest::PropertyRun;
using pttest::RunStream;

// Feeds the second line's builder small property runs and checks the record it fills. A
// PropertyRun gathers values by property id, a RunStream makes them readable, and build() passes
// that stream on with zeroed picture and full-view records. Tests that need other records, or no
// stream at all, fill a BuilderInput themselves. The last test sends one input through the
// builders of both libraries.
struct Built {
    int32_t status;
    ptb::HqvImageProp record;
};

// The two static records stay zero because nothing here writes to them, so what differs between
// two results comes from the run or the movie. The stream only has to outlive the builder call;
// the record is returned by value.
Built build(const PropertyRun& run, const qlBaseMovieProperties* movie = nullptr)
{
    static qlBasePictureProperties picture{};
    static qlBaseFullViewProperties fullView{};
    RunStream stream(run);
    pt::BuilderInput in{};
    in.picture = &picture;
    in.fullView = &fullView;
    in.movie = movie;
    in.stream[0] = stream.get();
    Built b{};
    b.status = ptb::makeImageProp(in, &b.record, sizeof b.record);
    return b;
}

// Values taken from the picture and full-view records still arrive without a stream, while those
// read from properties fall back to a marker.
TEST(SecondLineBuilder, WithoutStreamsEveryPropertyFieldTakesItsMissingValue)
{
    qlBasePictureProperties picture{};
    picture.shootingTime = 1000;
    std::strcpy(picture.ownerName, "Ann");
    qlBaseFullViewProperties fullView{};
    std::strcpy(fullView.view.modelName, "Model X");
    fullView.storedWidth = 640;
    fullView.storedHeight = 480;
    pt::BuilderInput in{};
    in.picture = &picture;
    in.fullView = &fullView;
    ptb::HqvImageProp r{};
    ASSERT_EQ(ptb::makeImageProp(in, &r, sizeof r), 0);
    EXPECT_EQ(r.recordSize, sizeof r);
    EXPECT_STREQ(r.head.modelName, "Model X");
    EXPECT_EQ(r.head.shootingTime, 1000u);
    EXPECT_STREQ(r.ownerName, "Ann");
    EXPECT_EQ(r.shot.imageWidth, 640);
    EXPECT_EQ(r.shot.imageHeight, 480);
    // The missing marker depends on the field: 0xFFFF for codes, 0x7FFF for a signed word, 0xFF
    // for a byte, a single space for prop10FText and an empty string for the shutter. A setter has
    // to test for the right one.
    EXPECT_EQ(r.head.modeCode, 0xFFFF);
    EXPECT_EQ(r.isoValue, 0xFFFFu);
    EXPECT_EQ(r.shot.focalLengthWhole, 0xFFFF);
    EXPECT_EQ(r.shot.digitalZoomMode, 0xFFFF);
    EXPECT_EQ(r.prop0AWord4, 0x7FFF);
    EXPECT_EQ(r.prop18Flag, 0xFF);
    EXPECT_EQ(r.prop12Absent, 1u);
    EXPECT_EQ(r.prop0DList[0], 0xFFFF);
    EXPECT_STREQ(r.prop10FText, " ");
    EXPECT_STREQ(r.head.shutterText, "");
    EXPECT_EQ(r.fileNumber, picture.fileNumber);
}

// 597 / 100 is 5.97, which rounds to 60 tenths. The carry has to reach the whole part, giving 6
// and 0 rather than 5 and ten tenths.
TEST(SecondLineBuilder, FocalLengthRoundsItsTenthIntoTheWholePart)
{
    PropertyRun run;
    run.longs(0x08, {597, 100});
    const Built b = build(run);
    EXPECT_EQ(b.record.shot.focalLengthWhole, 6);
    EXPECT_EQ(b.record.shot.focalLengthTenths, 0);
    PropertyRun range;
    // Property 0x14 holds the long end, the short end and their divisor: 174 / 10 and 58 / 10.
    // Without property 0x08 the current focal length comes from the second word of 0x04, in 32nds:
    // 1120 / 32 = 35.
    range.words(0x14, {174, 58, 10}).words(0x04, {0, 35 * 32});
    const Built r = build(range);
    EXPECT_EQ(r.record.shot.focalLongWhole, 17);
    EXPECT_EQ(r.record.shot.focalLongTenths, 4);
    EXPECT_EQ(r.record.shot.focalShortWhole, 5);
    EXPECT_EQ(r.record.shot.focalShortTenths, 8);
    EXPECT_EQ(r.record.shot.focalLengthWhole, 35);
}

TEST(SecondLineBuilder, GpsPositionsCarryAndClamp)
{
    struct Case {
        std::initializer_list<uint32_t> value;
        char ref;
        const char* text;
    };
    // Each value is three fractions. 3030 / 100 minutes leaves 0.30 minutes, which becomes 18
    // seconds; 75 seconds carry one minute and leave 15; 95 degrees is held at 90 with the rest
    // cleared. A zero denominator in any of the tried places, or an unknown reference letter,
    // gives a dash.
    const Case cases[] = {
        {{35, 1, 3030, 100, 0, 1}, 'N', "35  30  18  N"},
        {{35, 1, 30, 1, 75, 1}, 'N', "35  31  15  N"},
        {{95, 1, 0, 1, 0, 1}, 'S', "90  00  00  S"},
        {{35, 0, 30, 7, 0, 1}, 'N', "-"},
        {{35, 1, 30, 0, 0, 1}, 'N', "-"},
        {{35, 1, 30, 1, 0, 1}, 'X', "-"},
    };
    for (const Case& c : cases) {
        PropertyRun run;
        run.bytes(0x120, {2, 3, 0, 0}).bytes(0x121, {static_cast<uint8_t>(c.ref), 0}).longs(0x122, c.value);
        EXPECT_STREQ(build(run).record.gpsLatitudeText, c.text) << c.text;
    }
    // The 0x125 byte of 1 puts the minus sign before the altitude. In the date only the first two
    // colons turn into slashes, so the third one stays.
    PropertyRun more;
    more.bytes(0x120, {2, 3, 0, 0})
        .bytes(0x125, {1})
        .longs(0x126, {12345, 100})
        .longs(0x127, {1, 1, 2, 1, 3, 0})
        .text(0x13D, "2021:05:04:x");
    const Built b = build(more);
    EXPECT_STREQ(b.record.gpsAltitudeText, "-123.00m");
    EXPECT_STREQ(b.record.gpsTimeText, " ") << "a zero denominator";
    EXPECT_STREQ(b.record.gpsDateText, "2021/05/04:x");
    EXPECT_STREQ(b.record.gpsLongitudeText, " ") << "present GPS, absent longitude";
}

// A run with property 0x03 and a 4 in 0x13 gives 0x20. Otherwise the third word of 0x0A counts
// from 100, so 5 gives 105, and its eighth word supplies the ISO code and raises isoFromProp0A.
// For a movie, 0x15B decides.
TEST(SecondLineBuilder, ModeCodesByTheirSources)
{
    PropertyRun withMode3;
    withMode3.words(0x03, {1}).words(0x13, {4});
    EXPECT_EQ(build(withMode3).record.head.modeCode, 0x20);
    PropertyRun camera;
    camera.words(0x0A, {0, 0, 5, 0, 0, 0, 0, 0x4190, 0});
    const Built b = build(camera);
    EXPECT_EQ(b.record.head.modeCode, 105);
    EXPECT_EQ(b.record.head.isoFromProp0A, 1u);
    EXPECT_EQ(b.record.isoValue, 0x4190u);
    qlBaseMovieProperties movie{};
    movie.view.imageKind = 10;
    PropertyRun movieRun;
    movieRun.words(0x15B, {8});
    EXPECT_EQ(build(movieRun, &movie).record.head.modeCode, 0x31);
}

// Entry n lands at index n and index 0 becomes 0 once the property is present. The count of 20
// claims more than the run holds; entry 15 is 0x10F, and 0x110 after it is left out.
TEST(SecondLineBuilder, ListEntriesStopAtFifteenAndAtThePropertysEnd)
{
    PropertyRun run;
    run.words(0x0D, {20, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109, 0x10A, 0x10B, 0x10C,
                     0x10D, 0x10E, 0x10F, 0x110});
    const Built b = build(run);
    EXPECT_EQ(b.record.prop0DList[0], 0);
    EXPECT_EQ(b.record.prop0DList[15], 0x10F);
    PropertyRun shortOne;
    shortOne.words(0x0D, {3, 0x101, 0x50, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const Built s = build(shortOne);
    EXPECT_EQ(s.record.prop0DList[1], 0x101);
    EXPECT_EQ(s.record.prop0DList[2], 0xFFFF) << "below 0x100";
    EXPECT_EQ(s.record.prop0DList[3], 0xFFFF);
}

// A long lens name or 0x150 text is cut to leave room for the terminator, 63 and 255 characters.
// The 0x10F text is dropped whole instead, leaving an empty string and not the space that marks a
// missing property.
TEST(SecondLineBuilder, OverlongTextsAreCutToTheirFields)
{
    PropertyRun run;
    run.text(0x10B, std::string(200, 'L')).text(0x150, std::string(400, 'c')).text(0x10F, std::string(40, 'f'));
    const Built b = build(run);
    EXPECT_EQ(std::strlen(b.record.lensName), 63u);
    EXPECT_EQ(std::strlen(b.record.prop150Text), 255u);
    EXPECT_EQ(b.record.prop10FText[0], '\0') << "a 0x10F text of 33 bytes or more is not copied";
}

TEST(SecondLineBuilder, MovieQuotientGuardsItsDivisors)
{
    qlBaseMovieProperties movie{};
    movie.view.imageKind = 10;
    movie.movieInfo1 = -1;  // 0xFFFF: the divisor comes from property 0x98
    movie.movieInfo2 = 90;
    PropertyRun zero;
    zero.longs(0x98, {30, 0});
    // The divisor is 30 / 0 here. The builder sets it to 0 and leaves the quotient at 0, yet
    // hasMovieQuotient stays 1, so the flag alone does not promise a usable length.
    const Built z = build(zero, &movie);
    EXPECT_EQ(z.record.hasMovieQuotient, 1u);
    const double divisor = z.record.movieDivisor;
    EXPECT_EQ(divisor, 0.0);
    EXPECT_EQ(z.record.movieQuotientWhole, 0);
    PropertyRun rate;
    rate.longs(0x98, {30000, 1001});
    const Built r = build(rate, &movie);
    EXPECT_EQ(r.record.movieQuotientWhole, 3);  // 90 / 29.97
    movie.movieInfo1 = 30;
    movie.movieInfo2 = 95;
    // With a real movieInfo1 no property is needed: 95 / 30 is 3 with remainder 5, and 5 * 10 / 30
    // gives 1 tenth, cut and not rounded.
    const Built plain = build(PropertyRun(), &movie);
    EXPECT_EQ(plain.record.movieQuotientWhole, 3);
    EXPECT_EQ(plain.record.movieQuotientTenths, 1);
}

}  // namespace

namespace {

// A parse record can hold any float; a maker camera's values far outside every camera's range
// still give texts rather than an overflowing conversion.
TEST(BothBuilders, AbsurdShootingValuesAreFormattedWithoutOverflow)
{
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    // These magnitudes lie beyond the range of a 32-bit integer, and C++ leaves the conversion of
    // such a float undefined, so the limits must be applied before converting.
    shooting.apertureValue = -1e30f;
    shooting.shutterSpeedValue = 1e30f;
    shooting.exposureBias = -2.09e21f;
    shooting.flashOutput = 3e38f;
    qlBaseViewProperties view{};
    std::strcpy(view.modelName, "Orvan Test");
    PropertyRun run;
    run.words(0x13, {1}).words(19, {1}).longs(0x2D, {1, 0xFFFFFFFF}).longs(0x2F, {0x7FFFFFFF, 1});
    RunStream stream(run);
    pt::BuilderInput in{};
    in.picture = &picture;
    in.shooting = &shooting;
    in.view = &view;
    in.stream[0] = stream.get();
    ptb::HqvImageProp b{};
    EXPECT_EQ(ptb::makeImageProp(in, &b, sizeof b), 0);
    EXPECT_STRNE(b.head.exposureBiasText, "");
    // The first line's builder takes a plain byte block and its size. Only its status is checked,
    // as the exact texts for such values are not pinned down.
    std::vector<uint8_t> a(pta::kImagePropSize, 0);
    EXPECT_EQ(pta::makeImageProp(in, a.data(), static_cast<uint32_t>(a.size())), 0);
}

}  // namespace
