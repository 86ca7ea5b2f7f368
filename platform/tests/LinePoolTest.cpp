// The shared pool hands every line of a job to exactly one thread, and a job never
// waits on the pool: from two threads at once, or from inside another job's line, where
// idle threads help it.
#include "threads/LinePool.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>


#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::LinePool;

// Counts how often each line was drawn.
struct Tally {
    explicit Tally(int n) : drawn(size_t(n)) {}
    std::vector<std::atomic<int>> drawn;

    bool EachOnce() const
    {
        for (const std::atomic<int>& d : drawn)
            if (d != 1)
                return false;
        return true;
    }
};

TEST(LinePool, EveryLineIsDrawnOnce)
{
    const struct Case {
        int first, last, helpers;
    } cases[] = {{0, 1000, 7}, {5, 37, 3}, {0, 3, 7}, {0, 500, 0}, {10, 10, 4}, {0, 200, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " helpers " << c.helpers);
        Tally tally(c.last);
        LinePool::Shared().Draw([&](int i) { ++tally.drawn[size_t(i)]; }, c.first, c.last,
                                c.helpers);
        for (int i = 0; i < c.first; ++i)
            tally.drawn[size_t(i)] = 1;  // outside the job
        EXPECT_TRUE(tally.EachOnce());
    }
}

TEST(LinePool, JobsFromTwoThreadsAtOnceBothFinish)
{
    const int n = 20000;
    Tally a(n), b(n);
    std::thread other([&] {
        for (int round = 0; round < 20; ++round)
            LinePool::Shared().Draw([&](int i) { ++a.drawn[size_t(i)]; }, round * 1000,
                                    (round + 1) * 1000, 3);
    });
    for (int round = 0; round < 20; ++round)
        LinePool::Shared().Draw([&](int i) { ++b.drawn[size_t(i)]; }, round * 1000,
                                (round + 1) * 1000, 3);
    other.join();
    EXPECT_TRUE(a.EachOnce());
    EXPECT_TRUE(b.EachOnce());
}

TEST(LinePool, AJobInsideALineOfAnotherFinishes)
{
    Tally outer(64), inner(64 * 32);
    LinePool::Shared().Draw(
        [&](int i) {
            ++outer.drawn[size_t(i)];
            LinePool::Shared().Draw([&](int k) { ++inner.drawn[size_t(k)]; }, i * 32,
                                    (i + 1) * 32, 3);
        },
        0, 64, 3);
    EXPECT_TRUE(outer.EachOnce());
    EXPECT_TRUE(inner.EachOnce());
}

// A job started inside a line of another is helped by the pool's idle threads: its first
// line, which waits for its second to start elsewhere, would wait in vain if the thread
// drawing it had to draw every line itself.
TEST(LinePool, AJobInsideALineOfAnotherGetsIdleHelpers)
{
    // Four helpers for two outer lines: at least two stay idle for the inner jobs.
    std::atomic<int> met{0};
    LinePool::Shared().Draw(
        [&](int) {
            std::atomic<bool> secondStarted{false};
            LinePool::Shared().Draw(
                [&](int k) {
                    if (k == 1) {
                        secondStarted = true;
                        return;
                    }
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!secondStarted && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                    if (secondStarted)
                        ++met;
                },
                0, 2, 1);
        },
        0, 2, 4);
    EXPECT_EQ(met, 2);
}

// A child made by fork has only the thread that forked: it must not wait for the
// parent's helpers.
TEST(LinePool, AForkedChildDrawsItsLinesItself)
{
    Tally warm(100);
    LinePool::Shared().Draw([&](int i) { ++warm.drawn[size_t(i)]; }, 0, 100, 3);
    ASSERT_TRUE(warm.EachOnce());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Tally tally(1000);
        LinePool::Shared().Draw([&](int i) { ++tally.drawn[size_t(i)]; }, 0, 1000, 3);
        std::exit(tally.EachOnce() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A process held to two cores (taskset, a container, a CI runner) gets no more than two
// threads on a job, whatever the machine has.
TEST(LinePool, AJobRunsOnNoMoreThreadsThanTheCoresTheProcessMayUse)
{
    const qltest::ChildOutcome outcome = qltest::RunInChild([] {
        const int held = qltest::HoldToCores(2);
        if (held == 0)
            return 3;
        LinePool pool;
        std::mutex mutex;
        std::set<std::thread::id> drawers;
        pool.DrawAll([&](int) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> lock(mutex);
            drawers.insert(std::this_thread::get_id());
        }, 400, 1);
        return LinePool::ThreadCount() == held && int(drawers.size()) <= held ? 0 : 1;
    });
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
