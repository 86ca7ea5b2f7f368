// Runtime properties into stored values. The ids are those the parse library hands out (the
// readers' id space); each id changes the value or values its row names and nothing else.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "heap/PropertyArrays.h"
#include "runtime/CameraModels.h"
#include "stream/RuntimeProperties.h"
#include "tiff/TiffAccess.h"
#include "writer/PropertyRules.h"
#include "writer/RuleState.h"

using namespace qlwrite;

namespace {

// The property's data: 16-bit values a, b, c in order, floats and words at byte offsets.
struct Data {
    const uint8_t* p;
    uint32_t n;

    bool has(uint32_t bytes) const { return n >= bytes; }
    uint16_t u16(uint32_t k) const
    {
        uint16_t v = 0;
        if (has(2 * (k + 1)))
            std::memcpy(&v, p + 2 * k, 2);
        return v;
    }
    uint32_t u32At(uint32_t at) const
    {
        uint32_t v = 0;
        if (has(at + 4))
            std::memcpy(&v, p + at, 4);
        return v;
    }
    float floatAt(uint32_t at) const
    {
        float f = 0;
        if (has(at + 4))
            std::memcpy(&f, p + at, 4);
        return f;
    }
};

constexpr uint16_t kOrientationCodes[4][2] = {{1, 2}, {6, 7}, {3, 4}, {8, 5}};

// The rotation code of 0, 90, 180 or 270 degrees; -1 for any other angle.
int rotationIndex(int32_t degrees)
{
    switch (degrees) {
    case 0:
        return 0;
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return -1;
    }
}

// Elements first + k from a sub-array in the data whose element 0 is its length L: element
// first + k takes sub-array [k + 1] when the target holds it and L > 3 + 2k.
void writeSubArray(qlLocatedValue* target, const Data& d, uint32_t first, uint32_t count)
{
    const uint32_t L = d.u16(0);
    for (uint32_t k = 0; k < count; ++k)
        if (L > 3 + 2 * k && d.has(2 * (k + 2)))
            qlWriteElement(target, first + k, d.u16(k + 1));
}

// Elements written together only when the target holds the last of them.
void writeElements(qlLocatedValue* target, uint32_t first, std::initializer_list<uint16_t> values)
{
    if (!target || !target->atLeast(2 * (first + values.size())))
        return;
    uint32_t i = first;
    for (uint16_t v : values)
        qlWriteElement(target, i++, v);
}

void userComment(qlLocatedValue* uc, const uint8_t* code, const uint8_t* text, uint32_t n, bool heap)
{
    if (!uc || !uc->stored())
        return;
    if (heap) {
        qlWriteTerminatedText(uc, 0, text, n, false);
        return;
    }
    if (uc->length < 9)
        return;
    qlWriteTerminatedText(uc, 8, text, n, true);
    if (code)
        std::memcpy(uc->data, code, 8);
}

// The maker-note tags and heap records that take the property's bytes as they are.
struct GenericRow {
    uint16_t id;
    uint16_t makerTag;
};
constexpr GenericRow kGenericMakerRows[] = {
    {3, 5},     {13, 15},   {129, 15},  {29, 144},  {130, 144}, {30, 145},  {31, 146},
    {32, 147},  {33, 148},  {34, 160},  {35, 161},  {36, 162},  {37, 163},  {38, 164},  {39, 176},
    {40, 177},  {41, 178},  {42, 179},  {58, 16},   {59, 19},   {60, 21},   {132, 174}, {133, 180},
    {134, 181}, {135, 18},  {142, 27},
};
// Exif files only.
constexpr GenericRow kGenericExifMakerRows[] = {
    {27, 128}, {28, 129}, {141, 26}, {264, 29}, {273, 35}, {323, 37},
    {324, 31}, {326, 208}, {329, 39}, {330, 24}, {343, 46},
};
struct ExifRow {
    uint16_t id;
    ExifEntry entry;
};
constexpr ExifRow kGenericExifRows[] = {
    {45, kExposureTime},   {46, kFNumber},       {47, kShutterSpeed},   {48, kAperture},
    {49, kExposureBias},   {50, kFlash},         {52, kCustomRendered}, {53, kExposureMode},
    {54, kWhiteBalance},   {55, kDigitalZoom},   {56, kSceneCaptureType}, {57, kColorSpace},
    {136, kWhitePoint},    {137, kPrimaryChromaticities}, {138, kYCbCrCoefficients}, {139, kGamma},
};

// One 16-bit value a into one element, the same element in both families.
struct ElementRow {
    uint16_t id;
    uint16_t makerTag;
    uint16_t element;
};
constexpr ElementRow kElementRows[] = {
    {16, 4, 14}, {17, 4, 24}, {18, 1, 7}, {19, 1, 20}, {21, 1, 29}, {25, 1, 18}, {43, 1, 40}, {44, 1, 42},
};

bool applyTableRow(qlWriteTargets& t, uint16_t id, const Data& d, qlRuleState& st)
{
    for (const GenericRow& r : kGenericMakerRows)
        if (r.id == id) {
            qlWriteGeneric(t.maker(r.makerTag), d.p, d.n);
            return true;
        }
    if (!t.isHeap()) {
        for (const GenericRow& r : kGenericExifMakerRows)
            if (r.id == id) {
                qlWriteGeneric(t.maker(r.makerTag), d.p, d.n);
                return true;
            }
        for (const ExifRow& r : kGenericExifRows)
            if (r.id == id) {
                qlLocatedValue* v = t.exif(r.entry);
                qlWriteGeneric(v, d.p, d.n);
                if (v && v->stored()) {
                    st.shutterWritten |= id == 47;
                    st.apertureWritten |= id == 48;
                    st.biasWritten |= id == 49;
                }
                return true;
            }
    }
    for (const ElementRow& r : kElementRows)
        if (r.id == id) {
            if (d.has(2))
                qlWriteElement(t.maker(r.makerTag), r.element, d.u16(0));
            return true;
        }
    return false;
}

// Values a and b: elements 5 and 6 of maker tag 1 in an Exif file, a heap file's pair record
// where it holds one, else element 5 of tag 1 and, from both, element 9 of tag 4.
void writeSettingsPair(qlWriteTargets& t, const Data& d, bool heap)
{
    if (!d.has(2))
        return;
    if (!heap) {
        qlWriteElement(t.maker(1), 5, d.u16(0));
        if (d.has(4))
            qlWriteElement(t.maker(1), 6, d.u16(1));
    } else if (qlLocatedValue* pair = t.heap(kH1010); pair && pair->stored()) {
        if (pair->atLeast(4) && d.has(4))
            writeElements(pair, 0, {d.u16(0), d.u16(1)});
    } else {
        qlWriteElement(t.maker(1), 5, d.u16(0));
        if (d.has(4))
            qlWriteElement(t.maker(4), 9, d.u16(0) ? static_cast<uint16_t>(d.u16(1) + 1) : 0);
    }
}

// A rotation in degrees and a mirror flag: the heap keeps the unmirrored rotation, Exif
// its orientation code.
void writeOrientation(qlWriteTargets& t, const Data& d, bool heap)
{
    if (!d.has(6))
        return;
    const auto rotation = static_cast<int32_t>(d.u32At(0));
    const bool mirrored = d.u16(2) != 0;
    if (heap) {
        if (!mirrored)
            qlWriteWordAt(t.heap(kH1810), 12, static_cast<uint32_t>(rotation));
    } else if (const int r = rotationIndex(rotation); r >= 0) {
        qlWriteElement(t.exif(kOrientation), 0, kOrientationCodes[r][mirrored ? 1 : 0]);
    }
}

// The focal length and the focal plane's resolution and unit, as far as the data reaches.
void writeFocalPlane(qlWriteTargets& t, const Data& d)
{
    qlWriteGeneric(t.exif(kFocalLength), d.p, d.n < 8 ? d.n : 8);
    if (d.has(16))
        qlWriteGeneric(t.exif(kFocalPlaneX), d.p + 8, 8);
    if (d.has(24))
        qlWriteGeneric(t.exif(kFocalPlaneY), d.p + 16, 8);
    if (d.has(26))
        qlWriteGeneric(t.exif(kFocalPlaneUnit), d.p + 24, 2);
}

// A coded comment: its character code, a text length and the text, cut to the data.
void writeCodedComment(qlWriteTargets& t, const Data& d, bool heap)
{
    if (!d.has(12))
        return;
    uint32_t textLength = d.u32At(8);
    if (textLength > d.n - 12)
        textLength = d.n - 12;
    if (textLength != 0)
        userComment(heap ? t.heap(kHUserComment) : t.exif(kUserComment), d.p, d.p + 12, textLength, heap);
}

// The speed itself into an Exif file's two-byte entry, its code into maker tag 4.
void writeIsoSpeed(qlWriteTargets& t, const Data& d, bool heap)
{
    if (d.n != 2)
        return;
    if (!heap)
        if (qlLocatedValue* iso = t.exif(kIsoSpeed); iso && iso->length == 2)
            qlWriteElement(iso, 0, d.u16(0));
    qlWriteElement(t.maker(4), 2, static_cast<uint16_t>(qlIsoSpeedCode(d.u16(0))));
}

// The rotation as the file keeps it: whole into its own record where there is one, else as
// a code in maker tag 4, whose place there depends on the camera's line.
void writeRotationCode(qlWriteTargets& t, const Data& d, bool heap)
{
    if (heap) {
        qlWriteGeneric(t.heap(kH183e), d.p, d.n);
        return;
    }
    if (qlLocatedValue* v = t.maker(22); v && v->stored()) {
        qlWriteGeneric(v, d.p, d.n);
        return;
    }
    qlLocatedValue* tag4 = t.maker(4);
    const int code = rotationIndex(static_cast<int32_t>(d.u32At(0)));
    if (!tag4 || !tag4->stored() || code < 0 || !d.has(4))
        return;
    if (t.hasModelId && qlmodels::isSecondLineModelId(t.modelId) && tag4->atLeast(4))
        qlWriteElement(tag4, 1, static_cast<uint16_t>(code));
    else if (tag4->atLeast(26))
        qlWriteElement(tag4, 12, static_cast<uint16_t>(code << 8 | (qlReadElement(tag4, 12) & 0xFF)));
}

// The ids whose values go to the Exif family's own places only.
void applyExifOnly(qlWriteTargets& t, uint16_t id, const Data& d)
{
    switch (id) {
    case 51:
        qlWriteGenericAs(t.exif(kExifVersion), d.p, d.n, qltiff::kShort);
        break;
    case 143:
        if (t.maker(17) && t.maker(17)->atLeast(12))
            qlWriteWordAt(t.maker(17), 8, d.u32At(0));
        break;
    case 152:
        if (d.has(8))
            writeElements(t.maker(17), 6, {static_cast<uint16_t>(d.u32At(0)), static_cast<uint16_t>(d.u32At(4))});
        break;
    case 266:
        if (d.n > 0)
            qlWriteGeneric(t.exif(kFileSource), d.p, d.n - 1);
        break;
    case 325:
        if (d.has(2))
            qlWriteElement(t.maker(17), 19, d.u16(0));
        break;
    case 350:
        if (d.has(4)) {
            const float f = d.floatAt(0);
            qlWriteElement(t.maker(17), 127, std::isnan(f) ? 0 : static_cast<uint16_t>(qlNearest(f)));
        }
        break;
    default:
        break;
    }
}

void applyOne(qlWriteTargets& t, uint16_t id, const Data& d, qlRuleState& st)
{
    const bool heap = t.isHeap();
    if (applyTableRow(t, id, d, st))
        return;
    switch (id) {
    case 1:
        userComment(heap ? t.heap(kHUserComment) : t.exif(kUserComment), nullptr, d.p, d.n, heap);
        break;
    case 2:
        writeSettingsPair(t, d, heap);
        break;
    case 4:
        qlWriteGeneric(t.maker(2), d.p, d.n);
        st.focalWritten = t.maker(2) && t.maker(2)->stored();
        break;
    case 6:
        if (d.has(2))
            qlWriteElement(t.maker(4), 7, d.u16(0));
        if (d.has(4))
            qlWriteElement(t.maker(4), 8, d.u16(1));
        break;
    case 7:
        writeOrientation(t, d, heap);
        break;
    case 8:
        if (!heap)
            writeFocalPlane(t, d);
        break;
    case 9:
        if (!d.has(2))
            break;
        if (heap && t.heap(kH1026) && t.heap(kH1026)->atLeast(6))
            qlWriteElement(t.heap(kH1026), 2, d.u16(0));
        else
            qlWriteElement(t.maker(1), 3, d.u16(0));
        break;
    case 10:
        writeSubArray(t.maker(1), d, 10, 8);
        break;
    case 11:
        writeCodedComment(t, d, heap);
        break;
    case 12:
        writeIsoSpeed(t, d, heap);
        break;
    case 14:
        qlWriteGeneric(t.maker(12), d.p, d.n < 4 ? d.n : 4);
        break;
    case 15:
        if (!d.has(2))
            break;
        if (heap && !(t.maker(1) && t.maker(1)->stored()))
            qlWriteElement(t.heap(kH1026), 0, d.u16(0));
        else
            qlWriteElement(t.maker(1), 4, d.u16(0));
        break;
    case 20:
        if (!d.has(6) || !t.maker(1) || !t.maker(1)->atLeast(52))
            break;
        st.old25 = qlReadElement(t.maker(1), 25);
        writeElements(t.maker(1), 23, {d.u16(0), d.u16(1), d.u16(2)});
        st.unitWritten = true;
        break;
    case 22:
        if (!d.has(6))
            break;
        st.f22 = d.floatAt(2);
        writeElements(t.maker(4), 16, {d.u16(0), static_cast<uint16_t>(qlNearest(st.f22 * 32.0))});
        break;
    case 23:
        if (d.has(4))
            qlWriteElement(t.maker(4), 15, static_cast<uint16_t>(qlNearest(d.floatAt(0) * 32.0)));
        break;
    case 24:
        writeSubArray(t.maker(1), d, 32, 6);
        break;
    case 26:
        if (d.has(4))
            writeElements(t.maker(1), 26, {d.u16(0), d.u16(1)});
        break;
    case 131:
        writeRotationCode(t, d, heap);
        break;
    case 144:
        if (d.has(4))
            qlWriteWordAt(t.maker(3), 4, d.u32At(0));
        break;
    default:
        if (!heap)
            applyExifOnly(t, id, d);
        break;
    }
}

// After the list: element 1 of the focal-length array follows a changed unit or focal length.
void rescaleFocalLength(qlWriteTargets& t, const qlRuleState& st)
{
    qlLocatedValue* settings = t.maker(1);
    qlLocatedValue* focal = t.maker(2);
    if (!(st.focalWritten || st.unitWritten) || !settings || !settings->atLeast(52) || !focal || !focal->atLeast(4))
        return;
    const uint16_t unit = qlReadElement(settings, 25);
    int64_t e;
    if (st.focalWritten) {
        e = qlReadElement(focal, 1) >> 5;
    } else {
        if (st.old25 == 0)
            return;
        e = qlNearest(double(st.oldFocal1) / st.old25);
    }
    qlWriteElement(focal, 1, static_cast<uint16_t>(unit * e));
}

}  // namespace

void qlApplyRuntimeRules(qlWriteTargets& t, const qlRuntimeTypeProperty* const* list, qlRuleState& st)
{
    st.oldFocal1 = qlReadElement(t.maker(2), 1);
    const uint16_t limit = t.isHeap() ? 145 : 351;
    for (; list && *list; ++list) {
        const qlRuntimeTypeProperty* p = *list;
        const uint16_t id = qlRuntimePropertyId(p);
        if (id >= limit)
            continue;
        applyOne(t, id, Data{p->data, qlRuntimePropertyLength(p)}, st);
    }
    rescaleFocalLength(t, st);
}
