// SerialWorker: one thread of its own that runs the tasks handed to it one after
// another, in the order they were handed over, while the caller goes on; the caller
// waits for a task by its number. One thread serves all of them, since starting a
// thread costs about as much as a small photograph's preparation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class SerialWorker {
public:
    SerialWorker() = default;
    // Drops the tasks not yet begun and waits for the one that is running.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Hands a task over and returns its number: 0, 1, ... in the order handed over; -1
    // when no thread can be had, and then the task is not run.
    long Post(std::function<void()> task);
    // Whether task n has ended, so that Wait(n) would not wait.
    bool Done(long n) const { return n < m_ended.load(std::memory_order_acquire); }
    // Waits for task n to end; what it threw is thrown here, once.
    void Wait(long n);

private:
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::exception_ptr> m_failures;  // by task number
    long m_posted = 0;
    std::atomic<long> m_ended{0};
    bool m_closing = false;
    bool m_running = false;
    std::thread m_thread;
};

}  // namespace platform
