/*
 * Checks qlWriteAll and qlReadAll against a fake stream whose hooks can move little, claim too
 * much or fail. Written bytes are appended to the fake's vector and read back through a separate
 * cursor, so one object can serve as sink and then as source. Calls are counted to show how often
 * a hook was asked.
 */
#include "streams/qlExactTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// These two differ from 0 and from the hooks' own 77, so a result shows which path produced it.
constexpr qllStatus kMissing = 11;
constexpr qllStatus kStalled = 12;

// A sink and source over a vector whose hooks move at most `step` bytes a call, or claim more
// than they were asked for, or fail on a chosen call.
struct Trickle {
    qllStream record{};
    std::vector<uint8_t> bytes;
    uint32_t at = 0;
    uint32_t step = 3;
    bool overclaim = false;
    // Compared with the count before it goes up, so 0 means the first call and -1 matches none.
    int failOnCall = -1;
    int calls = 0;

    Trickle()
    {
        // The hooks find this object through the context, so a Trickle must stay where it was
        // made: a copy's record would still point at the original.
        record.context = this;
        record.write = [](void* c, const void* buffer, uint32_t* n, qllStatus* s) {
            auto* t = static_cast<Trickle*>(c);
            if (t->calls++ == t->failOnCall) {
                *s = 77;
                return;
            }
            const uint32_t moved = *n < t->step ? *n : t->step;
            const auto* b = static_cast<const uint8_t*>(buffer);
            t->bytes.insert(t->bytes.end(), b, b + moved);
            *n = t->overclaim ? *n + 1 : moved;
        };
        record.read = [](void* c, void* buffer, uint32_t* n, qllStatus* s) {
            auto* t = static_cast<Trickle*>(c);
            if (t->calls++ == t->failOnCall) {
                *s = 77;
                return;
            }
            uint32_t moved = *n < t->step ? *n : t->step;
            if (moved > t->bytes.size() - t->at)
                moved = uint32_t(t->bytes.size() - t->at);
            for (uint32_t i = 0; i < moved; ++i)
                static_cast<uint8_t*>(buffer)[i] = t->bytes[t->at++];
            *n = moved;
        };
    }
};

TEST(ExactTransfer, ShortHooksAreAskedAgainUntilEveryByteHasMoved)
{
    Trickle sink;
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(qlWriteAll(&sink.record, data, sizeof data, kMissing, kStalled), 0);
    EXPECT_EQ(sink.bytes, std::vector<uint8_t>(data, data + 10));
    // Ten bytes at three a call go as 3 + 3 + 3 + 1.
    EXPECT_EQ(sink.calls, 4);

    uint8_t back[10] = {};
    sink.calls = 0;
    EXPECT_EQ(qlReadAll(&sink.record, back, sizeof back, kMissing, kStalled), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 10), sink.bytes);
}

TEST(ExactTransfer, StallsFailuresAndMissingHooksGetTheirOwnWords)
{
    uint8_t buffer[8] = {};
    Trickle empty;  // a source that runs dry moves nothing
    EXPECT_EQ(qlReadAll(&empty.record, buffer, sizeof buffer, kMissing, kStalled), kStalled);

    Trickle greedy;
    greedy.overclaim = true;
    EXPECT_EQ(qlWriteAll(&greedy.record, buffer, sizeof buffer, kMissing, kStalled), kStalled);

    Trickle failing;
    failing.failOnCall = 1;
    // The first call takes 3 bytes and the second fails; the hook's 77 comes through unchanged.
    EXPECT_EQ(qlWriteAll(&failing.record, buffer, sizeof buffer, kMissing, kStalled), 77);
    EXPECT_EQ(failing.bytes.size(), 3u);

    qllStream bare{};
    // A missing hook is reported even when there is nothing to move.
    EXPECT_EQ(qlWriteAll(&bare, buffer, 0, kMissing, kStalled), kMissing);
    EXPECT_EQ(qlReadAll(nullptr, buffer, 4, kMissing, kStalled), kMissing);
    Trickle sink;
    EXPECT_EQ(qlWriteAll(&sink.record, buffer, 0, kMissing, kStalled), 0);
    EXPECT_EQ(sink.calls, 0);
}

}  // namespace
