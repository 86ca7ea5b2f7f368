// Fixtures of the framework's tests: profiles of several sensor sizes (the EC140 profile and
// smaller sensors described the same way), the VKF files the fixture kit makes for them, and
// RAW objects created from those files through the parse library linked into the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RawMosaic.h"
#include "VkfRawFile.h"
#include "module/qlRawModule.h"
#include "qlEC137Profile.h"
#include "qlEC140Profile.h"

namespace rawtest {

struct TestProfile {
    std::string name;
    qlRawModProfile profile;
    std::vector<qlFixedValue> fixedValues;
    qltest::VkfRawLayout desc;   // a file the profile accepts
    qltest::MosaicOptions mosaic;
};

// EC140 itself, two small sensors of its kind (96 x 40 with a 64 x 32 active area, and 200 x
// 48), EC139, the EC137 module and the two codecs of the EC119_121 and EC131_129 modules.
const std::vector<std::shared_ptr<TestProfile>>& testProfiles();
std::shared_ptr<TestProfile> smallProfile();
std::shared_ptr<TestProfile> ec140Profile();
// The EC139 module with the kit's EC139 files.
std::shared_ptr<TestProfile> ec139Profile();
std::shared_ptr<TestProfile> ec137Profile();
// The EC119_121 module with the kit's file of one of its codecs (0x1190000 or 0x1210000).
std::shared_ptr<TestProfile> p03Profile(uint32_t codecId);
// The EC131_129 module with the kit's file of one of its codecs (0x1310000 or 0x1290000).
std::shared_ptr<TestProfile> p04Profile(uint32_t codecId);
// A profile of the EC140 kind for another sensor record (17 words: size, width, height, two
// words, active area, optical-black strip, four words).
std::shared_ptr<TestProfile> profileOfSensor(const std::string& name, std::vector<uint16_t> sensor);

// The develop information reader of the tests: the parse library linked in.
int32_t readInfoWithLinkedParse(qllStream* rawFile, const qlDevelopInfoLayout& layout, void* record);

// A read-only stream over bytes that outlive it.
struct BytesStream {
    explicit BytesStream(const qltest::Bytes& bytes);
    ~BytesStream();
    BytesStream(const BytesStream&) = delete;
    BytesStream& operator=(const BytesStream&) = delete;
    qllStream* stream;
};

// A RAW object made of a file's bytes with the profile, disposed of with it; status is what the
// create call answered.
struct CreatedRawObject {
    CreatedRawObject(const TestProfile& p, const qltest::Bytes& file) : stream(file)
    {
        status = qlCreateRawObject(p.profile, &readInfoWithLinkedParse, stream.stream, &raw);
    }
    ~CreatedRawObject() { qlDisposeRawObject(raw); }
    BytesStream stream;
    qlcRawInfo* raw = nullptr;
    int32_t status;
};

struct RawFile {
    qltest::SensorPlane plane;
    qltest::Bytes bytes;
};
// The file of a profile, built once per profile and table set.
const RawFile& rawFileOf(const TestProfile& p, uint32_t tableSet = 0);

// The status of creating a RAW object of the profile from a file laid out as given around the
// profile's own sensor plane; the object, if any, is disposed of at once.
int32_t createdStatusOf(const TestProfile& p, const qltest::VkfRawLayout& layout);

// The decoded sensor plane of a RAW object, or empty with *status set.
std::vector<uint16_t> decodedPlane(qlcRawInfo& raw, int32_t* status);

}  // namespace rawtest
