// The serial worker runs what it is handed on one thread other than the caller's, in
// the order handed over, and hands back each task's failure to whoever waits for it.
#include "threads/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using platform::SerialWorker;

TEST(SerialWorker, RunsTasksInTheirOrderOnOneOtherThread)
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> ids;
    SerialWorker worker;
    for (int i = 0; i < 20; ++i) {
        const long n = worker.Post([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            ids.push_back(std::this_thread::get_id());
        });
        ASSERT_EQ(n, i);
    }
    worker.Wait(19);
    for (long n = 0; n < 20; ++n)
        EXPECT_TRUE(worker.Done(n));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[size_t(i)], i);
        EXPECT_EQ(ids[size_t(i)], ids[0]);
    }
    EXPECT_NE(ids[0], std::this_thread::get_id());
}

TEST(SerialWorker, AFailureReachesItsWaiterOnceAndTheRestGoOn)
{
    SerialWorker worker;
    std::atomic<bool> laterRan{false};
    const long failing = worker.Post([] { throw std::runtime_error("no memory"); });
    const long later = worker.Post([&] { laterRan = true; });
    EXPECT_THROW(worker.Wait(failing), std::runtime_error);
    worker.Wait(failing);  // thrown once only
    worker.Wait(later);
    EXPECT_TRUE(laterRan);
}

// A task is not done while it runs; the worker's end drops what has not begun and waits
// for what has.
TEST(SerialWorker, EndsAfterTheRunningTaskWithoutTheRest)
{
    std::atomic<bool> release{false}, running{false}, finished{false};
    std::atomic<int> after{0};
    std::thread releaser;
    {
        SerialWorker worker;
        const long first = worker.Post([&] {
            running = true;
            while (!release)
                std::this_thread::yield();
            finished = true;
        });
        for (int i = 0; i < 5; ++i)
            worker.Post([&] { ++after; });
        while (!running)
            std::this_thread::yield();
        EXPECT_FALSE(worker.Done(first));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(after, 0);
}

}  // namespace
