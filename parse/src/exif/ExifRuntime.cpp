// The runtime properties of an Exif file: the maker-note bundle, the maker-note records by id,
// the Exif bundle, colour space, payloads and the rest, in the order clients read them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "exif/ExifExtraction.h"
#include "runtime/CameraModels.h"
#include "runtime/RuntimeWriters.h"
#include "stream/ClientStream.h"
#include "stream/Status.h"

using namespace qlexif;

namespace {

// Writes properties to one stream and remembers the first failure. Once a status is set, later
// data calls write nothing and later set calls change nothing, so callers can list their writes
// without checking each one.
class Run {
public:
    explicit Run(qllStream* stream) : stream_(stream) {}
    void data(uint16_t id, const void* bytes, uint32_t n)
    {
        if (status_ == 0)
            status_ = qlWriteRuntimeProperty(stream_, id, n, bytes);
    }
    void set(int32_t s)
    {
        if (status_ == 0)
            status_ = s;
    }
    int32_t status() const { return status_; }

private:
    qllStream* stream_;
    int32_t status_ = 0;
};

// A found row's bytes, whether they sit in the row's buffer or in a block the reader made.
void writeRow(Run& run, uint16_t id, const RequestTable& t, uint16_t r)
{
    if (t.found(r))
        run.data(id, t.bytes(r), t.length(r));
}

// A note without this row counts as not second line, which selects the other branch wherever the
// flag is tested.
bool isSecondLine(const RequestTable& mn)
{
    if (!mn.found(kTag16))
        return false;
    return qlmodels::isSecondLineModelId(mn.u32(kTag16));
}

// Values computed from several rows, kept together because the maker-note writer receives pointers
// into this object. The has flags tell an absent value from a zero one; value15 has no flag and
// uses -1 for absent.
struct Derived {
    int16_t pairA[2] = {};
    bool hasPairA = false;
    uint8_t tag2[8] = {};
    bool hasTag2 = false;
    qlFocalPlaneInfo focalPlane{};
    bool hasFocalPlane = false;
    uint16_t iso = 0;
    bool hasIso = false;
    int16_t value15 = -1;
    int16_t value9 = -1;
    bool hasValue9 = false;
    qlOrientationInfo orientation{};
    bool hasOrientation = false;
    uint8_t tag15[32] = {};
    bool hasTag15 = false;
    uint32_t value14 = 0;
    bool hasValue14 = false;
};

uint32_t clampDenominator(double v)
{
    // Written as a negated comparison so that NaN also yields 0. Together with the upper limit
    // this keeps the conversion in range, since converting an out-of-range double to an integer is
    // undefined.
    if (!(v > 0))
        return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

// Combines Exif rows, maker-note rows and the picture size into the derived values. Order matters
// in one place: the long focal length case looks at whether the Exif rows already gave a focal
// plane, and withdraws the tag2 bytes copied before it.
Derived derive(const qlExifRuntimeInputs& in, bool secondLine)
{
    const RequestTable& t = *in.table;
    const RequestTable& mn = *in.makerNote;
    const qlShortArray tag1 = mn.shorts(kTag1);
    const qlShortArray tag4 = mn.shorts(kTag4);
    const qlShortArray tag2 = mn.shorts(kTag2);
    const char* model = in.fullView->view.modelName;
    Derived d;
    (void)secondLine;

    if (tag1.present()) {
        d.hasPairA = true;
        d.pairA[0] = tag1.signedAt(5);
        // The atLeast limits are byte counts, while at, signedAt and from index 16-bit elements:
        // element 9 ends at byte 20. A nonzero value is lowered by one, so 5 gives 4, and 0 stays
        // 0.
        if (tag4.atLeast(20))
            d.pairA[1] = static_cast<int16_t>(tag4.at(9) == 0 ? 0 : tag4.at(9) - 1);
        else
            d.pairA[1] = tag1.signedAt(6);
    }
    if (mn.found(kTag2) && mn.length(kTag2) >= 8) {
        d.hasTag2 = true;
        std::memcpy(d.tag2, mn.bytes(kTag2), 8);
        // Rescales the second element to units of 32, rounding to nearest: 75 with a divisor of 64
        // gives 37.5 and is stored as 38. The divisor is tested for zero first, and the change is
        // made in the copy, so the table keeps the stored value.
        if (tag1.atLeast(52) && tag1.at(25) != 0) {
            uint16_t e1;
            std::memcpy(&e1, d.tag2 + 2, 2);
            e1 = static_cast<uint16_t>(static_cast<uint32_t>(double(e1) / tag1.at(25) * 32 + 0.5));
            std::memcpy(d.tag2 + 2, &e1, 2);
        }
    }
    // All four rows are needed, since a resolution without its unit or focal length would leave
    // the record half filled.
    if (t.found(kFocalLength) && t.found(kFocalPlaneXResolution) && t.found(kFocalPlaneYResolution) &&
        t.found(kFocalPlaneResolutionUnit)) {
        d.hasFocalPlane = true;
        d.focalPlane.focalLength[0] = t.term(kFocalLength, 0);
        d.focalPlane.focalLength[1] = t.term(kFocalLength, 1);
        d.focalPlane.xResolution[0] = t.term(kFocalPlaneXResolution, 0);
        d.focalPlane.xResolution[1] = t.term(kFocalPlaneXResolution, 1);
        d.focalPlane.yResolution[0] = t.term(kFocalPlaneYResolution, 0);
        d.focalPlane.yResolution[1] = t.term(kFocalPlaneYResolution, 1);
        d.focalPlane.resolutionUnit = static_cast<int16_t>(t.u16(kFocalPlaneResolutionUnit));
        // For these models at exactly 640 by 480 the file's resolutions are replaced by fixed
        // fractions, about 3062 horizontally and 3077 vertically. The focal length and unit still
        // come from the file.
        if (qlmodels::isVgaFocalPlaneModel(model) && in.fullView->view.width == 640 &&
            in.fullView->view.height == 480) {
            d.focalPlane.xResolution[0] = 640000;
            d.focalPlane.xResolution[1] = 209;
            d.focalPlane.yResolution[0] = 480000;
            d.focalPlane.yResolution[1] = 156;
        }
    }
    const uint32_t fn = t.term(kFocalLength, 0), fd = t.term(kFocalLength, 1);
    // The zero test on the denominator must precede the division. The quotient is an integer, so
    // 2047.9 does not qualify and 2048 does. From there on the tag2 bytes are not passed on, even
    // if no focal plane can be built in their place.
    if (t.found(kFocalLength) && fd != 0 && fn / fd >= 2048 && mn.found(kTag2)) {
        d.hasTag2 = false;
        uint16_t w = 0, h = 0;
        // The full view's size is preferred; the movie's serves only when there is no full view,
        // and if neither exists the size stays 0 and no focal plane is built.
        if (in.fullView->view.imageKind) {
            w = in.fullView->view.width;
            h = in.fullView->view.height;
        } else if (in.movie->view.imageKind) {
            w = in.movie->view.width;
            h = in.movie->view.height;
        }
        if (!d.hasFocalPlane && w && h) {
            d.hasFocalPlane = true;
            d.focalPlane.focalLength[0] = fn;
            d.focalPlane.focalLength[1] = fd;
            d.focalPlane.resolutionUnit = 2;
            d.focalPlane.xResolution[0] = uint32_t(w) * 1000;
            // Expresses pixels per sensor size as a fraction, with tag2 counted in 1024ths of an
            // inch, the unit that resolutionUnit 2 names. A width of 4000 with an element of 907
            // gives 4000000 over 886.
            d.focalPlane.xResolution[1] = clampDenominator(std::trunc(tag2.at(2) * 1000.0 / 1024 + 0.5));
            d.focalPlane.yResolution[0] = uint32_t(h) * 1000;
            d.focalPlane.yResolution[1] = clampDenominator(std::trunc(tag2.at(3) * 1000.0 / 1024 + 0.5));
        }
    }
    // The Exif row wins; the maker note is consulted only for models of group 13, and only if its
    // element is not zero.
    if (t.found(kIsoSpeedRatings)) {
        d.hasIso = true;
        d.iso = t.u16(kIsoSpeedRatings);
    } else if (qlIsModelInGroup(model, 13) && tag4.atLeast(6) && tag4.at(2) != 0) {
        // An exponent from the file can pass any integer; such a speed is kept at the largest.
        const double speed = std::pow(2.0, tag4.signedAt(2) / 32.0) * 3.125;
        // The element counts 32nds of a doubling: 160 gives 32 times 3.125, which is 100. Computed
        // speeds that miss the customary figure are then corrected: 384 gives 12800 and becomes
        // 12500, while 266 gives 993 and 268 gives 1037, both becoming 1000.
        uint32_t iso = speed < 4294967295.0 ? static_cast<uint32_t>(speed) : 0xFFFFFFFFu;
        if (iso == 12800)
            iso = 12500;
        else if (iso == 993 || iso == 1037)
            iso = 1000;
        d.hasIso = true;
        d.iso = static_cast<uint16_t>(iso);
    }
    if (tag1.atLeast(10))
        d.value15 = tag1.signedAt(4);
    if (tag1.present()) {
        d.hasValue9 = true;
        const uint8_t k = in.fullView->view.imageKind;
        // For kind 8, image kinds other than 11 and 15 get -1 in place of the stored element. The
        // flag is set either way, so this -1 is passed on as a value, unlike the one in value15.
        d.value9 = in.kind == 8 && k != 11 && k != 15 ? -1 : tag1.signedAt(3);
    }
    if (t.found(kOrientation)) {
        struct Turn {
            int32_t rotation;
            int16_t mirrored;
        };
        // Indexed by the Exif orientation, 1 to 8; entry 0 is the upright default. Orientation 6
        // gives 90 degrees unmirrored, and 5 gives 270 degrees mirrored. Values above 8 also fall
        // back to entry 0.
        static constexpr Turn kTurns[9] = {{0, 0}, {0, 0}, {0, 1}, {180, 0}, {180, 1},
                                           {270, 1}, {90, 0}, {90, 1}, {270, 0}};
        const uint16_t o = t.u16(kOrientation);
        const Turn turn = o < 9 ? kTurns[o] : kTurns[0];
        d.orientation = qlOrientationInfo{turn.rotation, turn.mirrored};
        d.hasOrientation = true;
    }
    if (mn.found(kTag15)) {
        d.hasTag15 = true;
        // At most 32 bytes are copied and a shorter row leaves zeros behind it. A row of 32 bytes
        // or more fills the array, so a terminator is not guaranteed.
        std::memcpy(d.tag15, mn.bytes(kTag15), std::min<uint32_t>(mn.length(kTag15), 32));
    }
    if (mn.found(kTag12)) {
        d.hasValue14 = true;
        d.value14 = mn.u32(kTag12);
    }
    return d;
}

}  // namespace

uint16_t qlTestColorSpace(const RequestTable& t)
{
    if (!t.found(kColorSpace))
        return 0xFFFF;
    const uint16_t space = t.u16(kColorSpace);
    if (space == 1)
        return 1;
    if (space != 0xFFFF)
        return 0xFFFF;
    // An uncalibrated file is classified only if every row the test relies on is there.
    for (uint16_t r : {kWhitePoint, kPrimaryChromaticities, kYCbCrCoefficients, kGamma, kExifVersion})
        if (!t.found(r))
            return 0xFFFF;
    // Compares numerators and denominators one by one and not as ratios, so a gamma of 22/10
    // matches but 220/100 does not.
    auto terms = [&](uint16_t r, std::initializer_list<uint32_t> expected) {
        uint32_t k = 0;
        for (uint32_t v : expected)
            if (t.term(r, k++) != v)
                return false;
        return true;
    };
    if (!terms(kWhitePoint, {313, 1000, 329, 1000}) ||
        !terms(kPrimaryChromaticities, {64, 100, 33, 100, 21, 100, 71, 100, 15, 100, 6, 100}) ||
        !terms(kYCbCrCoefficients, {299, 1000, 587, 1000, 114, 1000}) || !terms(kGamma, {22, 10}))
        return 0xFFFF;
    // The version row is not a terminated string, so four bytes must be present before the
    // comparison.
    if (t.length(kExifVersion) < 4)
        return 0xFFFF;
    // These three versions are refused even when all the numbers match; a file marked 0221 would
    // pass.
    for (const char* v : {"0200", "0210", "0220"})
        if (std::memcmp(t.bytes(kExifVersion), v, 4) == 0)
            return 0xFFFF;
    return 2;
}

int32_t qlWriteExifProperties(qllStream* stream, const RequestTable& t)
{
    // A stream that cannot be written counts as nothing to do, not as an error.
    if (!stream || !stream->write)
        return 0;
    Run run(stream);
    // Property ids paired with their rows, split in two because id 128, which needs its own
    // layout, is written between them. The table order is the order in the stream.
    static constexpr struct {
        uint16_t id;
        uint16_t row;
    } kFirst[] = {{45, kExposureTime},  {46, kFNumber},        {47, kShutterSpeedValue}, {48, kApertureValue},
                  {49, kExposureBiasValue}, {50, kFlash},      {51, kExifVersion},       {52, kCustomRendered},
                  {53, kExposureMode},  {54, kWhiteBalance},   {55, kDigitalZoomRatio},  {56, kSceneCaptureType},
                  {57, kColorSpace}},
      kLast[] = {{136, kWhitePoint}, {137, kPrimaryChromaticities}, {138, kYCbCrCoefficients}, {139, kGamma}};
    for (const auto& r : kFirst)
        writeRow(run, r.id, t, r.row);
    if (t.found(kMake)) {
        const uint32_t m = t.length(kMake);
        // The make is preceded by its length as a 32-bit number in the machine's byte order, so a
        // make of 6 bytes becomes a property of 10.
        std::vector<uint8_t> data(4 + m);
        std::memcpy(data.data(), &m, 4);
        std::memcpy(data.data() + 4, t.bytes(kMake), m);
        run.data(128, data.data(), static_cast<uint32_t>(data.size()));
    }
    for (const auto& r : kLast)
        writeRow(run, r.id, t, r.row);
    return run.status();
}

int32_t qlWriteExifRuntimeSequence(qllStream* stream, const qlExifRuntimeInputs& in)
{
    uint32_t err = 0;
    QllStream_Open(stream, 3, &err);
    // A stream that failed to open is not closed; every path after this point reaches the close at
    // the end.
    if (err)
        return static_cast<int32_t>(err);
    const RequestTable& t = *in.table;
    const RequestTable& mn = *in.makerNote;
    const char* model = in.fullView->view.modelName;
    const bool secondLine = isSecondLine(mn);
    const Derived d = derive(in, secondLine);
    Run run(stream);

    // The pointers set below refer to d, to colour-independent rows and to the tables, which all
    // outlive the call that uses them. Null marks a value that could not be derived.
    qlMakerNoteValues values;
    values.modelName = model;
    values.secondLine = secondLine;
    values.pairA = d.hasPairA ? d.pairA : nullptr;
    // Shorter rows are withheld, so the writer is never handed fewer than 12 bytes here.
    values.stitchData = mn.found(kTag5) && mn.length(kTag5) >= 12 ? mn.bytes(kTag5) : nullptr;
    values.tag2Data = d.hasTag2 ? d.tag2 : nullptr;
    values.focalPlane = d.hasFocalPlane ? &d.focalPlane : nullptr;
    values.tag4 = mn.shorts(kTag4);
    values.orientation = d.hasOrientation ? &d.orientation : nullptr;
    values.value9 = d.hasValue9 ? &d.value9 : nullptr;
    // Since -1 stands for absent, a stored element of -1 is left out as well.
    values.value15 = d.value15 != -1 ? &d.value15 : nullptr;
    values.tag1 = mn.shorts(kTag1);
    values.tag15Data = d.hasTag15 ? d.tag15 : nullptr;
    values.value14 = d.hasValue14 ? &d.value14 : nullptr;
    values.value12 = d.hasIso ? &d.iso : nullptr;
    run.set(qlWriteMakerNoteProperties(stream, false, values));

    writeRow(run, 27, mn, kTag128);
    writeRow(run, 28, mn, kTag129);
    // The position in this list fixes the property id, counting from 29: kTag144 is 29, kTag160 is
    // 34 and kTag179 is 42. Inserting or moving an entry would renumber those after it.
    static constexpr uint16_t kById29[] = {kTag144, kTag145, kTag146, kTag147, kTag148, kTag160, kTag161,
                                           kTag162, kTag163, kTag164, kTag176, kTag177, kTag178, kTag179};
    const bool group29 = qlIsModelInGroup(model, 29) != 0;
    for (uint16_t i = 0; i < std::size(kById29); ++i)
        if (i != 0 || group29)
            writeRow(run, static_cast<uint16_t>(29 + i), mn, kById29[i]);
    // This function writes with a Run of its own, which knows nothing of an earlier failure here,
    // so the status has to be tested before the call.
    if (run.status() == 0)
        run.set(qlWriteExifProperties(stream, t));
    writeRow(run, 58, mn, kTag16);
    writeRow(run, 59, mn, kTag19);
    writeRow(run, 60, mn, kTag21);
    if (!qlIsModelInGroup(model, 13))
        writeRow(run, 129, mn, kTag15);
    if (!group29)
        writeRow(run, 130, mn, kTag144);

    const qlShortArray tag4 = mn.shorts(kTag4);
    // Without kTag22 the rotation is worked out from tag4: element 1 on the second line, otherwise
    // the high byte of element 12. A code of 3 gives 270 degrees, and 0x0100 in element 12 gives
    // code 1 and 90. Codes above 3, or a row too short, write nothing.
    if (!mn.found(kTag22) && tag4.present()) {
        int code = -1;
        if (secondLine && tag4.atLeast(4))
            code = tag4.at(1);
        else if (tag4.atLeast(26))
            code = tag4.at(12) >> 8;
        if (code >= 0 && code <= 3) {
            const uint32_t degrees = 90u * static_cast<uint32_t>(code);
            run.data(131, &degrees, 4);
        }
    } else {
        writeRow(run, 131, mn, kTag22);
    }
    writeRow(run, 132, mn, kTag174);
    writeRow(run, 133, mn, kTag180);
    writeRow(run, 134, mn, kTag181);
    // The signed reading tests the top bit, so only ids from 0x80000000 upwards get this property.
    if (mn.found(kTag16) && static_cast<int32_t>(mn.u32(kTag16)) < 0)
        writeRow(run, 135, mn, kTag18);
    writeRow(run, 140, mn, kTag25);
    writeRow(run, 141, mn, kTag26);

    const qlShortArray tag17 = mn.shorts(kTag17);
    // Each limit is the byte just past the last element used, so a shorter row from a model that
    // stores less yields only the properties it fully covers. Elements 4 and 5 end at byte 12, and
    // elements 123 to 126 at byte 254.
    if (mn.found(kTag17)) {
        if (tag17.atLeast(12))
            run.data(143, tag17.from(4), 4);
        if (tag17.atLeast(16)) {
            // The two 16-bit elements are widened to 32 bits each, which makes the property 8
            // bytes.
            const uint32_t pair[2] = {tag17.at(6), tag17.at(7)};
            run.data(152, pair, 8);
        }
        if (tag17.atLeast(18))
            run.data(347, tag17.from(8), 2);
        if (tag17.atLeast(40))
            run.data(325, tag17.from(19), 2);
        if (tag17.atLeast(244))
            run.data(335, tag17.from(120), 4);
        if (tag17.atLeast(254))
            run.data(349, tag17.from(123), 8);
        if (tag17.atLeast(256)) {
            const float v = static_cast<float>(tag17.at(127));
            run.data(350, &v, 4);
        }
    }
    writeRow(run, 142, mn, kTag27);
    writeRow(run, 264, mn, kTag29);
    if (t.found(kFileSource)) {
        // One byte larger than the most that is copied, so a zero always follows the data: a
        // one-byte source is written as two bytes.
        uint8_t data[5] = {};
        const uint32_t n = std::min<uint32_t>(t.length(kFileSource), 4);
        std::memcpy(data, t.bytes(kFileSource), n);
        run.data(266, data, n + 1);
    }
    // Only the second four bytes are written, hence the need for eight.
    if (mn.found(kTag3) && mn.length(kTag3) >= 8)
        run.data(144, mn.bytes(kTag3) + 4, 4);

    // The maker note's own value comes first. Without it, image kind 1 is taken as 1, any other
    // picture or movie is judged from the Exif rows, and a file with neither gets 0xFFFF. The
    // property is written in every case.
    uint16_t colourSpace;
    if (mn.found(kTag180))
        colourSpace = mn.u16(kTag180);
    else if (in.fullView->view.imageKind == 1)
        colourSpace = 1;
    else if (in.fullView->view.imageKind || in.movie->view.imageKind)
        colourSpace = qlTestColorSpace(t);
    else
        colourSpace = 0xFFFF;
    run.data(261, &colourSpace, 2);
    // Asks for kTag180 again because a 2 may also come from the Exif test, and that one must not
    // set these two properties.
    if (mn.found(kTag180) && colourSpace == 2 && !secondLine && in.fullView->view.imageKind == 1) {
        const uint16_t one = 1;
        run.data(258, &one, 2);
        run.data(260, &one, 2);
    }
    // Payloads are written only when they have a length, so an absent profile leaves no empty
    // property behind.
    if (in.iccLength)
        run.data(262, in.icc, in.iccLength);
    if (in.iimLength)
        run.data(263, in.iim, in.iimLength);
    writeRow(run, 273, mn, kTag35);
    writeRow(run, 323, mn, kTag37);
    writeRow(run, 324, mn, kTag31);
    writeRow(run, 326, mn, kTag208);
    writeRow(run, 329, mn, kTag39);
    writeRow(run, 330, mn, kTag24);
    // This row and kLensSpecification come from the Exif table, not the maker note that supplies
    // their neighbours.
    writeRow(run, 332, t, kSoftware);
    if (in.xmpLength)
        run.data(334, in.xmp, in.xmpLength);
    writeRow(run, 343, mn, kTag46);
    writeRow(run, 357, t, kLensSpecification);

    // The close runs even after a failed write. Its own error is dropped, so the caller sees the
    // first write failure or 0.
    uint32_t ignored = 0;
    QllStream_Close(stream, &ignored);
    return run.status();
}
