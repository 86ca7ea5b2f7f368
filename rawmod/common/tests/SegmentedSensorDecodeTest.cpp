// The sensor decode on several workers writes the plane one worker writes, byte for byte, and
// ends with the same status after the same slabs and progress reports: for frames of several
// sizes and coding, every sample form, any worker count, stuffing bytes where segments are cut,
// data a guessed start misreads for long, and damaged, cut or failing sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "decode/qlVkfDecoder.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

namespace segmenteddecode {

using namespace rawtest;
using qltest::Bytes;

constexpr size_t kHeaderBytes = 26;

struct Frame {
    qltest::SensorPlane plane;
    Bytes file;
    qlDevelopInfo info{};
    size_t coded = 0;  // the first coded byte's offset in the file
};

// A frame stored as the format lays it out: a 26-byte header, the low bits (for 12-bit samples),
// a gap the develop information tells, the coded data.
Frame plainFrame(qltest::SensorPlane plane, uint32_t set, qltest::SampleForm form, uint32_t gap = 7)
{
    Frame f;
    const qltest::EncodedSensorData data = qltest::encodeSensorData(plane, int(set), form);
    f.file.assign(kHeaderBytes, 0x11);
    if (form == qltest::SampleForm::LowBitsApart)
        f.file.insert(f.file.end(), data.lowBits.begin(), data.lowBits.end());
    f.file.insert(f.file.end(), gap, 0x22);
    f.coded = f.file.size();
    f.file.insert(f.file.end(), data.coded.begin(), data.coded.end());
    f.info.sensor.width = uint32_t(plane.width);
    f.info.sensor.height = uint32_t(plane.height);
    f.info.decoder[0] = set;
    f.info.decoder[1] = gap - 3;
    f.info.decoder[2] = 3;
    f.plane = std::move(plane);
    return f;
}

// Noise in the given bits, over flat rows when flatRows is set: codes short and long mixed.
qltest::SensorPlane noisePlane(int width, int height, uint32_t seed, int bits, int flatRows = 0)
{
    qltest::SensorPlane p;
    p.width = width;
    p.height = height;
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.samples.push_back(y < flatRows ? uint16_t(0x200 << (bits - 10)) : uint16_t(random() & ((1u << bits) - 1)));
    return p;
}

// The reports; the one numbered stopAt (from 0) asks the decode to stop.
struct ProgressLog {
    std::vector<uint16_t> values;
    int stopAt = -1;
    static void report(void* context, uint16_t value, qllStatus* status)
    {
        auto* log = static_cast<ProgressLog*>(context);
        log->values.push_back(value);
        *status = int(log->values.size()) - 1 == log->stopAt ? 55 : 0;
    }
};

// What a decode left: its status, the plane's bytes and the progress it reported.
struct Outcome {
    int32_t status = -1;
    std::vector<uint8_t> plane;
    std::vector<uint16_t> progress;
};

// planeRoom: the plane's memory at the start (it grows as written beyond).
Outcome decodeOn(int32_t workers, qllStream* source, const qlDevelopInfo& info, const qlVkfSampleForm& form,
                 uint32_t planeRoom = 0, int stopAt = -1)
{
    const qlDevelopWorkersScope scope(workers);
    Outcome o;
    ProgressLog log;
    log.stopAt = stopAt;
    qllStream progress{};
    progress.context = &log;
    progress.progressMode = QLL_PROGRESS_EVERY_STEP;
    progress.progress = &ProgressLog::report;
    qllStream* plane = qlCreateGrowMemStream(planeRoom, QLL_PROGRESS_NONE, nullptr, "plane");
    o.status = qlVkfDecodeForm(source, info, plane, &progress, form);
    const auto* bytes = static_cast<const uint8_t*>(qlGetMemStreamBuffer(plane));
    if (bytes)
        o.plane.assign(bytes, bytes + qlGetMemStreamLength(plane));
    qlDisposeMemStream(plane, 1);
    o.progress = log.values;
    return o;
}

Outcome decodeOn(int32_t workers, const Bytes& file, const qlDevelopInfo& info, const qlVkfSampleForm& form,
                 uint32_t planeRoom = 0)
{
    BytesStream source(file);
    return decodeOn(workers, source.stream, info, form, planeRoom);
}

uint32_t planeBytesOf(const qlDevelopInfo& info)
{
    return info.sensor.width * info.sensor.height * 2;
}

std::vector<uint8_t> planeBytes(const qltest::SensorPlane& p)
{
    std::vector<uint8_t> bytes(p.samples.size() * 2);
    std::memcpy(bytes.data(), p.samples.data(), bytes.size());
    return bytes;
}

// The one-worker decode is the reference; every count of workers must end exactly alike, into a
// plane that grows as it is written and into one with room for the frame from the start.
void expectAlikeOnAnyWorkers(const Bytes& file, const qlDevelopInfo& info, const qlVkfSampleForm& form,
                             const std::string& what)
{
    const Outcome one = decodeOn(1, file, info, form);
    for (int32_t workers : {2, 3, 5, 8, 16}) {
        for (const uint32_t room : {uint32_t(0), planeBytesOf(info)}) {
            const Outcome many = decodeOn(workers, file, info, form, room);
            const std::string where = what + ", " + std::to_string(workers) + " workers, room " + std::to_string(room);
            EXPECT_EQ(many.status, one.status) << where;
            EXPECT_TRUE(many.plane == one.plane) << where << ": the plane differs";
            EXPECT_EQ(many.progress, one.progress) << where;
        }
    }
}

const qlVkfSampleForm kLowBits{};
const qlVkfSampleForm kTenBit{false, true, false};

TEST(SegmentedSensorDecode, FramesOfSeveralSizesDecodeToTheirMosaicOnAnyWorkers)
{
    struct Case {
        int width, height, flatRows;
        uint32_t set;
        qltest::SampleForm form;
    };
    const Case cases[] = {
        {64, 16, 0, 0, qltest::SampleForm::LowBitsApart},     // too small to be cut
        {512, 64, 0, 1, qltest::SampleForm::LowBitsApart},
        {1020, 256, 0, 2, qltest::SampleForm::LowBitsApart},  // lines that end inside blocks
        {512, 1024, 0, 0, qltest::SampleForm::LowBitsApart},  // several slabs
        {768, 512, 384, 1, qltest::SampleForm::LowBitsApart}, // flat rows, then noise: uneven segments
        {640, 320, 0, 2, qltest::SampleForm::TenBitWhole},
    };
    for (const Case& c : cases) {
        const bool tenBit = c.form == qltest::SampleForm::TenBitWhole;
        const Frame f = plainFrame(noisePlane(c.width, c.height, uint32_t(c.width + c.set), tenBit ? 10 : 12, c.flatRows),
                                   c.set, c.form);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        const qlVkfSampleForm& form = tenBit ? kTenBit : kLowBits;
        for (int32_t workers : {1, 2, 4, 7, 8}) {
            const Outcome o = decodeOn(workers, f.file, f.info, form, workers % 2 ? 0 : planeBytesOf(f.info));
            ASSERT_EQ(o.status, 0) << what << ", " << workers << " workers";
            EXPECT_TRUE(o.plane == planeBytes(f.plane)) << what << ", " << workers << " workers";
        }
        expectAlikeOnAnyWorkers(f.file, f.info, form, what);
    }
}

// The bounded forms read the coded data's length from the file's heap.
TEST(SegmentedSensorDecode, BoundedFormsDecodeAlike)
{
    const TestProfile& p = *smallProfile();
    const qltest::SensorPlane plane = noisePlane(512, 192, 7, 12);
    qltest::VkfRawLayout desc = p.desc;
    desc.tableSet = 1;
    const Bytes file = qltest::buildVkfRawFile(desc, plane);
    qlDevelopInfo info{};
    info.sensor.width = 512;
    info.sensor.height = 192;
    info.decoder[0] = 1;
    info.decoder[1] = desc.codedOffsetA;
    info.decoder[2] = desc.codedOffsetB;
    for (const qlVkfSampleForm form : {qlVkfSampleForm{true, true, true}, qlVkfSampleForm{true, false, true}}) {
        const Outcome o = decodeOn(6, file, info, form);
        ASSERT_EQ(o.status, 0);
        EXPECT_TRUE(o.plane == planeBytes(plane));
        expectAlikeOnAnyWorkers(file, info, form, "bounded");
    }
    // Without a low-bit area the coded data starts behind the header: the gap takes in the low
    // bits, and the samples are the coded values, the upper ten bits.
    {
        qlDevelopInfo whole = info;
        whole.decoder[1] = 512 * 192 / 4 + desc.codedOffsetA;
        std::vector<uint8_t> upper = planeBytes(plane);
        for (size_t i = 0; i < plane.samples.size(); ++i) {
            const uint16_t v = uint16_t(plane.samples[i] >> 2);
            std::memcpy(upper.data() + 2 * i, &v, 2);
        }
        const qlVkfSampleForm form{false, false, true};
        const Outcome o = decodeOn(6, file, whole, form);
        ASSERT_EQ(o.status, 0);
        EXPECT_TRUE(o.plane == upper);
        expectAlikeOnAnyWorkers(file, whole, form, "bounded, without low bits");
    }
    // A frame two lines shorter reads its coded data from inside the low bits and ends with
    // data left in the record.
    info.sensor.height = 190;
    expectAlikeOnAnyWorkers(file, info, qlVkfSampleForm{true, true, true}, "bounded, shorter frame");
}

// The stuffing byte behind a 0xFF is skipped whatever it holds: with 0xFF there, every coded
// 0xFF stands in a run of them, and a segment cut inside a run must not take a stuffing byte
// for coded data.
TEST(SegmentedSensorDecode, SegmentsCutInsideRunsOfFFDecodeAlike)
{
    Frame f = plainFrame(noisePlane(512, 128, 3, 12), 0, qltest::SampleForm::LowBitsApart);
    std::vector<size_t> stuffing;
    for (size_t i = f.coded; i + 1 < f.file.size(); ++i) {
        if (f.file[i] == 0xFF) {
            f.file[i + 1] = 0xFF;
            stuffing.push_back(++i);
        }
    }
    ASSERT_GT(stuffing.size(), 20u);
    const Outcome expected = decodeOn(1, f.file, f.info, kLowBits);
    ASSERT_EQ(expected.status, 0);
    ASSERT_TRUE(expected.plane == planeBytes(f.plane));
    // Bytes behind the coded data move the cut between two segments: put it on the stuffing
    // byte of a run, and on the data byte behind it.
    const size_t codedBytes = f.file.size() - f.coded;
    int cuts = 0;
    for (size_t at : stuffing) {
        for (size_t cut : {at, at + 1}) {
            const size_t half = cut - f.coded;
            if (2 * half < codedBytes || cuts >= 12)
                continue;
            ++cuts;
            Bytes longer = f.file;
            longer.insert(longer.end(), 2 * half - codedBytes, 0x00);
            const Outcome two = decodeOn(2, longer, f.info, kLowBits);
            EXPECT_EQ(two.status, 0) << "cut at " << half;
            EXPECT_TRUE(two.plane == expected.plane) << "cut at " << half;
        }
    }
    EXPECT_GT(cuts, 0);
    expectAlikeOnAnyWorkers(f.file, f.info, kLowBits, "stuffing bytes of 0xFF");
}

// A frame of a repeated block codes the same few bits over and over: a reader started at a
// guessed byte reads them as other blocks for as long as the pattern lasts, and meets the true
// decode late or never. A change of pattern partway lets some meet.
TEST(SegmentedSensorDecode, DataAGuessedStartMisreadsForLongDecodesAlike)
{
    for (const int noiseFrom : {1024, 600, 100}) {
        qltest::SensorPlane plane;
        plane.width = 1024;
        plane.height = 1024;
        std::mt19937 random{uint32_t(noiseFrom)};
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                plane.samples.push_back(y >= noiseFrom ? uint16_t(random() & 0xFFF) : uint16_t(((x & 2) ? 0x900 : 0x500) + (x & 1) * 4));
        for (const uint32_t set : {0u, 2u}) {
            const Frame f = plainFrame(plane, set, qltest::SampleForm::LowBitsApart);
            const Outcome o = decodeOn(8, f.file, f.info, kLowBits);
            ASSERT_EQ(o.status, 0) << "noise from line " << noiseFrom;
            EXPECT_TRUE(o.plane == planeBytes(f.plane)) << "noise from line " << noiseFrom << ", set " << set;
            expectAlikeOnAnyWorkers(f.file, f.info, kLowBits, "pattern to line " + std::to_string(noiseFrom));
        }
    }
}

TEST(SegmentedSensorDecode, CutOrDamagedDataFailsAlikeAfterTheSameSlabs)
{
    const Frame f = plainFrame(noisePlane(512, 1024, 11, 12), 2, qltest::SampleForm::LowBitsApart);
    const size_t codedBytes = f.file.size() - f.coded;
    for (const size_t kept : {size_t(0), size_t(1), codedBytes / 7, codedBytes / 2 + 3, codedBytes - 9, codedBytes - 1}) {
        const Bytes cut(f.file.begin(), f.file.begin() + ptrdiff_t(f.coded + kept));
        expectAlikeOnAnyWorkers(cut, f.info, kLowBits, "cut after " + std::to_string(kept) + " coded bytes");
        if (kept + 1 < codedBytes)  // the last byte may hold padding bits alone
            EXPECT_EQ(decodeOn(8, cut, f.info, kLowBits).status, 2) << "cut after " << kept;
    }
    std::mt19937 random(5);
    for (int damage = 0; damage < 12; ++damage) {
        Bytes damaged = f.file;
        const size_t at = f.coded + random() % codedBytes;
        damaged[at] ^= uint8_t(1u << (random() % 8));
        if (damage % 3 == 0)
            std::fill(damaged.begin() + ptrdiff_t(at), damaged.begin() + ptrdiff_t(std::min(at + 300, damaged.size())), 0xFF);
        expectAlikeOnAnyWorkers(damaged, f.info, kLowBits, "damaged at " + std::to_string(at - f.coded));
    }
}

// A report that stops the decode ends it after the slab it reported, however many workers.
TEST(SegmentedSensorDecode, AReportThatStopsTheDecodeEndsItAfterTheSameSlab)
{
    const Frame f = plainFrame(noisePlane(512, 1024, 13, 12), 1, qltest::SampleForm::LowBitsApart);
    for (const int stopAt : {0, 2}) {
        BytesStream bytes(f.file);
        const Outcome one = decodeOn(1, bytes.stream, f.info, kLowBits, 0, stopAt);
        EXPECT_EQ(one.status, 55);
        EXPECT_EQ(one.plane.size(), size_t(stopAt + 1) * 0x50000);
        for (const uint32_t room : {uint32_t(0), planeBytesOf(f.info)}) {
            const Outcome many = decodeOn(6, bytes.stream, f.info, kLowBits, room, stopAt);
            EXPECT_EQ(many.status, one.status) << "room " << room;
            EXPECT_TRUE(many.plane == one.plane) << "room " << room;
            EXPECT_EQ(many.progress, one.progress) << "room " << room;
        }
    }
}

// A source whose reads fail once a number of bytes were delivered.
struct FailingSource {
    qllStream* inner;
    uint64_t delivered = 0;
    uint64_t failAfter;
    qllStream stream{};

    FailingSource(qllStream* s, uint64_t after) : inner(s), failAfter(after)
    {
        stream = *s;
        stream.context = this;
        stream.open = [](void* c, uint16_t mode, qllStatus* st) {
            auto* self = static_cast<FailingSource*>(c);
            self->delivered = 0;
            self->inner->open(self->inner->context, mode, st);
        };
        stream.close = [](void* c, qllStatus* st) {
            auto* self = static_cast<FailingSource*>(c);
            self->inner->close(self->inner->context, st);
        };
        stream.seek = [](void* c, uint16_t origin, int32_t offset, qllStatus* st) {
            auto* self = static_cast<FailingSource*>(c);
            self->inner->seek(self->inner->context, origin, offset, st);
        };
        stream.read = [](void* c, void* buffer, uint32_t* length, qllStatus* st) {
            auto* self = static_cast<FailingSource*>(c);
            if (self->delivered >= self->failAfter) {
                *length = 0;
                *st = 77;
                return;
            }
            self->inner->read(self->inner->context, buffer, length, st);
            self->delivered += *length;
        };
    }
};

TEST(SegmentedSensorDecode, ASourceThatFailsPartwayFailsAlikeWhereverTheDecodeMeetsIt)
{
    // Chunks of 640 KiB: a frame whose coded data spans several, the failure after one or two.
    const Frame f = plainFrame(noisePlane(1024, 1536, 17, 12), 0, qltest::SampleForm::LowBitsApart);
    ASSERT_GT(f.file.size(), size_t(3 * 0xA0000));
    for (const uint64_t after : {uint64_t(f.coded), uint64_t(f.coded + 1), uint64_t(f.coded + 0xA0000),
                                 uint64_t(f.file.size())}) {
        Outcome one, many;
        {
            BytesStream bytes(f.file);
            FailingSource failing(bytes.stream, after);
            one = decodeOn(1, &failing.stream, f.info, kLowBits);
        }
        for (int32_t workers : {3, 8}) {
            BytesStream bytes(f.file);
            FailingSource failing(bytes.stream, after);
            many = decodeOn(workers, &failing.stream, f.info, kLowBits, workers == 8 ? planeBytesOf(f.info) : 0);
            EXPECT_EQ(many.status, one.status) << "failing after " << after;
            EXPECT_TRUE(many.plane == one.plane) << "failing after " << after;
            EXPECT_EQ(many.progress, one.progress) << "failing after " << after;
        }
        EXPECT_EQ(one.status, after == f.file.size() ? 0 : 77) << "failing after " << after;
    }
}

// Under a memory ceiling that holds the plane and the reader's buffers but not every block's
// values at once, many workers decode as one reader does, to the same plane and reports; a cut
// stream fails alike there too.
TEST(SegmentedSensorDecode, WithoutRoomForTheValuesManyWorkersDecodeAsOneReader)
{
    const Frame f = plainFrame(noisePlane(512, 1024, 17, 12), 1, qltest::SampleForm::LowBitsApart);
    const size_t codedBytes = f.file.size() - f.coded;
    const Bytes cut(f.file.begin(), f.file.begin() + ptrdiff_t(f.coded + codedBytes / 2));
    for (const Bytes* file : {&f.file, &cut}) {
        const Outcome one = decodeOn(1, *file, f.info, kLowBits, planeBytesOf(f.info));
        // The plane, the low bits, a chunk and a slab, and a little more: half the plane short
        // of what the values of every block take.
        qlMemTestLimitLiveBytes(planeBytesOf(f.info) * 3 / 2 + QL_VKF_CHUNK_BYTES + QL_VKF_SLAB_BYTES);
        const Outcome many = decodeOn(8, *file, f.info, kLowBits, planeBytesOf(f.info));
        qlMemTestLimitLiveBytes(0);
        EXPECT_EQ(many.status, one.status);
        EXPECT_TRUE(many.plane == one.plane) << "the plane differs";
        EXPECT_EQ(many.progress, one.progress);
    }
    EXPECT_EQ(decodeOn(1, f.file, f.info, kLowBits).status, 0);
}

}  // namespace segmenteddecode
