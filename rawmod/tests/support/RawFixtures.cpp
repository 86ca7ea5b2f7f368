/*
 * Builds the test profiles, the VKF files that go with them and RAW objects made from those files.
 * A profile's layout and mosaic options feed rawFileOf, which makes a sensor plane and the file
 * around it and keeps both; createdStatusOf wraps the same plane in another layout, and
 * decodedPlane reads back the decoded samples. Apart from those of profileOfSensor, profiles are
 * held in statics and shared between tests.
 */
#include "support/RawFixtures.h"

#include <cstring>
#include <map>

#include "files/Ec139CameraFile.h"
#include "files/Ec137CameraFile.h"
#include "files/Ec140CameraFile.h"
#include "files/P03CameraFile.h"
#include "files/P04CameraFile.h"
#include "info/qlDevelopInfoReader.h"
#include "qlEC139Profile.h"
#include "qlP03Profile.h"
#include "qlP04Profile.h"
#include "qlParse.h"
#include "streams/qlStreams.h"

namespace rawtest {

namespace {

// Starts from the EC140 profile and replaces what depends on the sensor: file layout, sensor
// record, expected dimensions and mosaic.
std::shared_ptr<TestProfile> makeProfile(const std::string& name, std::vector<uint16_t> sensor)
{
    auto p = std::make_shared<TestProfile>();
    p->name = name;
    p->profile = kEC140Profile;
    p->fixedValues.assign(kEC140Profile.fixedValues.begin(), kEC140Profile.fixedValues.end());
    p->desc = ec140FileLayout(sensor);
    p->profile.sensor.recordSize = 34;
    // The profile takes its sensor record from the file layout, so that the two describe the same
    // sensor.
    std::memcpy(&p->profile.sensor, p->desc.sensor, sizeof p->profile.sensor);
    // These two entries hold the image width and height expected of a file; with EC140's own
    // values they would not fit a sensor of another size.
    for (qlFixedValue& v : p->fixedValues)
        if (v.tag == 0x1810 && v.index == 0)
            v.expected = p->desc.imageWidth;
        else if (v.tag == 0x1810 && v.index == 1)
            v.expected = p->desc.imageHeight;
    p->profile.fixedValues = p->fixedValues;
    p->mosaic = ec140Mosaic(sensor);
    return p;
}

}  // namespace

std::shared_ptr<TestProfile> profileOfSensor(const std::string& name, std::vector<uint16_t> sensor)
{
    return makeProfile(name, std::move(sensor));
}

const std::vector<std::shared_ptr<TestProfile>>& testProfiles()
{
    // Sensor200x48 is the only profile made here; the others are the very objects their accessors
    // return, not copies.
    static const std::vector<std::shared_ptr<TestProfile>> all = {smallProfile(),
        makeProfile("Sensor200x48", {34, 200, 48, 1, 1, 8, 4, 191, 43, 2, 4, 5, 43, 0, 0, 0, 0}), ec140Profile(),
        ec139Profile(), ec137Profile(), p03Profile(0x1190000), p03Profile(0x1210000),
        p04Profile(0x1310000), p04Profile(0x1290000)};
    return all;
}

std::shared_ptr<TestProfile> smallProfile()
{
    static const auto p = makeProfile("Sensor96x40", {34, 96, 40, 1, 1, 16, 4, 79, 35, 4, 4, 7, 35, 0, 0, 0, 0});
    return p;
}

std::shared_ptr<TestProfile> ec140Profile()
{
    static const auto p =
        makeProfile("EC140", {34, 3160, 2344, 1, 1, 64, 24, 3135, 2327, 36, 24, 39, 2327, 0, 0, 0, 0});
    return p;
}

std::shared_ptr<TestProfile> ec139Profile()
{
    // The lambda runs at the first call only; later calls return the same object.
    static const auto p = [] {
        auto m = std::make_shared<TestProfile>();
        m->name = "EC139";
        m->profile = qlEC139Profile();
        m->fixedValues.assign(m->profile.fixedValues.begin(), m->profile.fixedValues.end());
        m->profile.fixedValues = m->fixedValues;
        m->desc = ec139FileLayout();
        m->mosaic = ec139Mosaic();
        return m;
    }();
    return p;
}

std::shared_ptr<TestProfile> ec137Profile()
{
    static const auto p = [] {
        auto t = std::make_shared<TestProfile>();
        t->name = "EC137";
        t->profile = kEC137Profile;
        t->fixedValues.assign(kEC137Profile.fixedValues.begin(), kEC137Profile.fixedValues.end());
        t->profile.fixedValues = t->fixedValues;
        t->desc = ec137FileLayout();
        t->mosaic = ec137Mosaic();
        return t;
    }();
    return p;
}

namespace {

// A module's own profile with the kit's file of one of its codecs.
std::shared_ptr<TestProfile> moduleProfile(const char* name, const qlRawModProfile& profile, qltest::VkfRawLayout desc,
                                           qltest::MosaicOptions mosaic)
{
    auto t = std::make_shared<TestProfile>();
    t->name = name;
    t->profile = profile;
    t->fixedValues.assign(t->profile.fixedValues.begin(), t->profile.fixedValues.end());
    t->profile.fixedValues = t->fixedValues;
    t->desc = std::move(desc);
    t->mosaic = mosaic;
    return t;
}

}  // namespace

// Both profiles are built at the first call, whichever codec is asked for, and differ only in name
// and file layout. A codec other than 0x1210000 gets EC119.
std::shared_ptr<TestProfile> p03Profile(uint32_t codecId)
{
    static const auto ec119 = moduleProfile("EC119", qlP03Profile(), p03FileLayout(0x1190000), p03Mosaic());
    static const auto ec121 = moduleProfile("EC121", qlP03Profile(), p03FileLayout(0x1210000), p03Mosaic());
    return codecId == 0x1210000 ? ec121 : ec119;
}

// Here the fallback is EC131. The separate names also keep the two codecs' files apart in
// rawFileOf.
std::shared_ptr<TestProfile> p04Profile(uint32_t codecId)
{
    static const auto ec131 = moduleProfile("EC131", qlP04Profile(), p04FileLayout(0x1310000), p04Mosaic());
    static const auto ec129 = moduleProfile("EC129", qlP04Profile(), p04FileLayout(0x1290000), p04Mosaic());
    return codecId == 0x1290000 ? ec129 : ec131;
}

int32_t readInfoWithLinkedParse(qllStream* rawFile, const qlDevelopInfoLayout& layout, void* record)
{
    const qlParseCalls calls{&qlParseGetPropHeapObject, &qlParseHeapObject, &qlParseFreeHeapObject};
    return qlReadDevelopInfo(calls, layout, rawFile, record);
}

// The stream is laid over the caller's buffer, so the bytes must not be resized or reassigned
// while it exists. The const_cast is needed because the stream call takes a non-const pointer.
BytesStream::BytesStream(const qltest::Bytes& bytes)
    : stream(qlCreateMemStreamOnBuffer(uint32_t(bytes.size()), const_cast<uint8_t*>(bytes.data()), QLL_PROGRESS_NONE,
                                       nullptr))
{
}

BytesStream::~BytesStream()
{
    qlDisposeMemStream(stream, 0);
}

// The key is the profile's name and the table set, nothing else: two profiles with one name would
// share the first one's file, so a profile from profileOfSensor needs a name of its own.
// References handed out earlier stay valid as files are added, because std::map does not move its
// elements.
const RawFile& rawFileOf(const TestProfile& p, uint32_t tableSet)
{
    static std::map<std::pair<std::string, uint32_t>, RawFile> files;
    const auto key = std::make_pair(p.name, tableSet);
    auto it = files.find(key);
    if (it == files.end()) {
        RawFile f;
        qltest::MosaicOptions m = p.mosaic;
        // The seed follows the table set, so the mosaic changes with it: set 0 uses seed 7, set 2
        // seed 9.
        m.seed = tableSet + 7;
        f.plane = qltest::makeRggbMosaic(m);
        qltest::VkfRawLayout desc = p.desc;
        desc.tableSet = tableSet;
        f.bytes = qltest::buildVkfRawFile(desc, f.plane);
        it = files.emplace(key, std::move(f)).first;
    }
    return it->second;
}

int32_t createdStatusOf(const TestProfile& p, const qltest::VkfRawLayout& layout)
{
    // The file bytes and the object are temporaries that last to the end of the full expression:
    // status is read while both exist, then the object is destroyed before the bytes its stream
    // lies over.
    return CreatedRawObject(p, qltest::buildVkfRawFile(layout, rawFileOf(p).plane)).status;
}

std::vector<uint16_t> decodedPlane(qlcRawInfo& raw, int32_t* status)
{
    qllStream* s = raw.cash->GetPlaneStream(nullptr, status);
    if (!s)
        return {};
    const auto* b = static_cast<const uint16_t*>(qlGetMemStreamBuffer(s));
    // The samples are copied out, so the result does not depend on the stream's buffer; a 96 x 40
    // sensor gives 3840 values.
    return std::vector<uint16_t>(b, b + size_t(raw.info.sensor.width) * raw.info.sensor.height);
}

}  // namespace rawtest
