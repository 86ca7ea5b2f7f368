/*
 * Runs posted tasks on one thread, which the first Post() starts. One mutex guards the queue, the
 * failures and the flags, and one condition variable announces every change, so notify_all is
 * needed to reach the right waiter. Tasks run in order, so m_ended is both the count of ended
 * tasks and the number of the next.
 */
#include "threads/SerialWorker.h"

#include <system_error>
#include <utility>

namespace platform {

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        // Serve() returns only once the queue is empty, so clearing it makes the running task the
        // last.
        m_tasks.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

long SerialWorker::Post(std::function<void()> task)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Serve(); });
        } catch (const std::system_error&) {
            // Nothing was queued and no number used, so a later Post() tries again to start the
            // thread.
            return -1;
        }
        // The caller goes on to keep every core busy, and a thread that has not run by
        // then waits long for its first turn.
        m_changed.wait(lock, [&] { return m_running; });
    }
    m_tasks.push_back(std::move(task));
    // The slot exists before the task can run, so Serve() can store by number.
    m_failures.emplace_back();
    const long number = m_posted++;
    lock.unlock();
    m_changed.notify_all();
    return number;
}

void SerialWorker::Wait(long n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The -1 of a failed Post() passes at once, since -1 < 0.
    m_changed.wait(lock, [&] { return n < m_ended.load(std::memory_order_relaxed); });
    if (n >= 0 && size_t(n) < m_failures.size() && m_failures[size_t(n)])
        std::rethrow_exception(std::exchange(m_failures[size_t(n)], nullptr));
}

void SerialWorker::Serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_running = true;
    m_changed.notify_all();
    for (;;) {
        m_changed.wait(lock, [&] { return m_closing || !m_tasks.empty(); });
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        const long number = m_ended.load(std::memory_order_relaxed);
        // Unlocked while the task runs, so that others can post meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failures[size_t(number)] = failure;
        // Stored after the failure; the release pairs with the acquire in Done(), making the
        // task's writes visible to whoever sees it ended.
        m_ended.store(number + 1, std::memory_order_release);
        m_changed.notify_all();
    }
}

}  // namespace platform
