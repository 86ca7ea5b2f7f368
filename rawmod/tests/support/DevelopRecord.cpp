/*
 * Wraps a develop's output stream so that the bytes are hashed while they still reach the caller's
 * stream, then adds the white-balance result to the hash and files or checks it under the test's
 * name. Both entry points take the next name first and pass the call to one shared routine. That
 * routine makes the develop, drops out on a non-zero status, judges the picture if a scene is set,
 * and only then records. The name counters are shared by all develops of the process, so the order
 * of develops within a test decides which record each one meets.
 */
#include "support/DevelopRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "develop/qlDevelopRequest.h"
#include "support/DevelopScene.h"

namespace rawtest {

namespace {

struct Recorded {
    const char* name;
    uint64_t hash;
};

// The closing null row keeps the array non-empty even when the included table has no rows; the
// lookup skips it by its null name.
constexpr Recorded kRecorded[] = {
#include "support/DevelopHashes.inc"
    {nullptr, 0},
};

constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

// Takes the running hash, so calls chain: hashing "ab" and then "c" gives the same value as
// hashing "abc". How a develop splits its output into writes therefore leaves the hash unchanged.
uint64_t fnv(uint64_t h, const void* bytes, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Forwards every operation to the develop's own stream and hashes what that stream took.
struct Tee {
    qllStream* inner;
    uint64_t hash = kFnvStart;
    qllStream record{};

    bool keep;
    std::vector<uint8_t> bytes;

    Tee(qllStream* s, bool keepBytes) : inner(s), keep(keepBytes)
    {
        // Copying the whole record first keeps the fields that are not replaced below. Operations
        // the inner stream lacks stay null, so the develop sees the same set of operations as
        // without the tee. The context is this object's own address, so a Tee must not be copied
        // or moved once built.
        record = *s;
        record.context = this;
        record.open = s->open ? &open : nullptr;
        record.close = s->close ? &close : nullptr;
        record.read = s->read ? &read : nullptr;
        record.write = s->write ? &write : nullptr;
        record.seek = s->seek ? &seek : nullptr;
        record.tell = s->tell ? &tell : nullptr;
        record.progress = s->progress ? &progress : nullptr;
    }
    static qllStream* in(void* c) { return static_cast<Tee*>(c)->inner; }
    static void open(void* c, uint16_t mode, qllStatus* s) { in(c)->open(in(c)->context, mode, s); }
    static void close(void* c, qllStatus* s) { in(c)->close(in(c)->context, s); }
    static void read(void* c, void* b, uint32_t* n, qllStatus* s) { in(c)->read(in(c)->context, b, n, s); }
    static void seek(void* c, uint16_t o, int32_t d, qllStatus* s) { in(c)->seek(in(c)->context, o, d, s); }
    static uint32_t tell(void* c, qllStatus* s) { return in(c)->tell(in(c)->context, s); }
    static void progress(void* c, uint16_t v, qllStatus* s) { in(c)->progress(in(c)->context, v, s); }
    static void write(void* c, const void* b, uint32_t* n, qllStatus* s)
    {
        in(c)->write(in(c)->context, b, n, s);
        auto* self = static_cast<Tee*>(c);
        // Hashed after the inner write because that call may change the length: if 100 bytes are
        // offered and it sets 60, only the first 60 count.
        self->hash = fnv(self->hash, b, *n);
        if (self->keep)
            self->bytes.insert(self->bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + *n);
    }
};

std::mutex& recordLock()
{
    static std::mutex lock;
    return lock;
}

// Recording, each develop's hash goes to the file with what its picture showed of the scene, for
// the retake to print beside what changed. Checking, a develop must have a record and match it.
void record(const std::string& name, uint64_t hash, const std::string& scene)
{
    const char* file = std::getenv("PANOQUILT_DEVELOP_HASHES");
    // An empty variable counts as unset, so the develop is then checked against the table.
    if (file && *file) {
        std::lock_guard<std::mutex> hold(recordLock());
        if (std::FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%s 0x%016llx %s\n", name.c_str(), (unsigned long long)hash, scene.c_str());
            std::fclose(f);
        }
        return;
    }
    const uint64_t expected = recordedDevelopHash(name);
    if (!expected) {
        ADD_FAILURE() << name << " has no recorded bytes to be held to "
                      << "(rawmod/tests/retake-develop-hashes records it)";
        return;
    }
    EXPECT_EQ(hash, expected) << name << " no longer writes the bytes recorded for it "
                              << "(rawmod/tests/retake-develop-hashes retakes the table)";
}

// A develop made while a suite sets itself up belongs to the suite: every process that runs one
// of its tests makes it.
std::string currentTestName()
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (const ::testing::TestInfo* t = unit.current_test_info())
        return std::string(t->test_suite_name()) + "." + t->name();
    if (const ::testing::TestSuite* suite = unit.current_test_suite())
        return std::string(suite->name()) + ".SetUpTestSuite";
    return "outside-a-test";
}

}  // namespace

bool judgesPictures()
{
    // Read once per process; unset, empty and "0" all leave the pictures judged.
    static const bool digestsOnly = [] {
        const char* v = std::getenv("PANOQUILT_DEVELOP_DIGESTS_ONLY");
        return v && *v && std::string_view(v) != "0";
    }();
    return !digestsOnly;
}

uint64_t recordedDevelopHash(const std::string& name)
{
    for (const Recorded& r : kRecorded)
        if (r.name && name == r.name)
            return r.hash;
    return 0;
}

namespace {

int32_t developNamed(const std::string& name, const std::function<int32_t(qllStream*)>& call, qllStream* out,
                     const uint8_t* result, size_t resultBytes)
{
    // The bytes are kept only when there is a scene to judge them by; otherwise the hash alone is
    // built up.
    const DevelopScene* scene = out && judgesPictures() ? expectedScene() : nullptr;
    std::unique_ptr<Tee> tee = out ? std::make_unique<Tee>(out, scene != nullptr) : nullptr;
    const int32_t status = call(tee ? &tee->record : nullptr);
    // Only a develop that ran to its end is the same at every thread count; one that did not is
    // a failure unless the test asks for it.
    if (status != 0) {
        if (!refusalsExpected())
            ADD_FAILURE() << name << " ended with status " << status;
        return status;
    }
    if (!tee && !result)
        return status;
    std::string shown = "no scene";
    if (scene) {
        const SceneVerdict v = judgeScene(tee->bytes, *scene);
        shown = v.summary;
        // Returning before the record step keeps a picture that misses its scene out of a new
        // table.
        if (!v.met) {
            ADD_FAILURE() << name << " does not show the scene: " << v.summary;
            keepScenePicture(tee->bytes, *scene, name);
            return status;
        }
    }
    // Output first, then the result block; without a stream the hash covers the result alone.
    uint64_t h = tee ? tee->hash : kFnvStart;
    if (result)
        h = fnv(h, result, resultBytes);
    record(name, h, shown);
    return status;
}

std::string nextDevelopName()
{
    static std::map<std::string, int> counts;
    const std::string test = currentTestName();
    // Counts from 0 per test: the first develop is "Suite.Test#0", the next "#1". A develop that
    // ends in a refusal uses up a number too, and one inserted earlier in a test shifts the names
    // of those after it.
    const int n = counts[test]++;
    return test + "#" + std::to_string(n);
}

}  // namespace

int32_t develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                qlcDevelopParams* params, qllStream* out)
{
    // Only the address is taken here; the bytes are hashed after the call, so they hold what the
    // develop left in the caller's block.
    const auto* result = params ? reinterpret_cast<const uint8_t*>(params) + QL_WB_RESULT_OFFSET : nullptr;
    return developNamed(
        nextDevelopName(),
        [&](qllStream* teed) { return qlDevelopRawObject(raw, mode, request, outputKind, params, teed); }, out, result,
        QL_WB_RESULT_BYTES);
}

int32_t developRecorded(const std::function<int32_t(qllStream*)>& call, qllStream* out, const uint8_t* result,
                        size_t resultBytes)
{
    return developNamed(nextDevelopName(), call, out, result, resultBytes);
}

}  // namespace rawtest
