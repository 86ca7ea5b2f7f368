/*
 * Spreads calls of draw(i) over the calling thread and a set of helper threads that sleep between
 * rounds. Draw publishes a round under m_mutex and wakes the helpers; they and the caller then
 * take indexes from the shared m_next until m_last is reached, and the caller waits for the last
 * helper.
 */
#include "port/LinePool.h"

#include <algorithm>

namespace {

std::atomic<int> g_threadCount{0};

}  // namespace

LinePool& LinePool::Shared()
{
    static LinePool pool;
    return pool;
}

void LinePool::SetThreadCount(int count)
{
    g_threadCount = std::max(0, count);
}

int LinePool::ThreadCount()
{
    const int n = g_threadCount;
    if (n > 0)
        return n;
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void LinePool::DrawAll(const std::function<void(int)>& draw, int count, int minLinesPerThread)
{
    // With 8 threads, 100 lines and at least 30 per thread, this gives 3: the caller and two
    // helpers.
    const int threads = std::min(ThreadCount(), std::max(1, count / std::max(1, minLinesPerThread)));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            draw(i);
        return;
    }
    Draw(draw, 0, count, threads - 1);
}

LinePool::~LinePool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void LinePool::Grow(int helpers)
{
    // A thread that cannot be started leaves its share to the others.
    try {
        while (int(m_threads.size()) < helpers) {
            const int index = int(m_threads.size());
            m_threads.emplace_back([this, index] { Serve(index); });
        }
    } catch (...) {
    }
}

void LinePool::Draw(const std::function<void(int)>& draw, int first, int last, int helpers)
{
    // While another thread is using the pool, the caller does not wait for it but draws its whole
    // range itself.
    std::unique_lock<std::mutex> use(m_use, std::try_to_lock);
    if (!use.owns_lock()) {
        for (int i = first; i < last; ++i)
            draw(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Grow(helpers);
        m_draw = &draw;
        m_next = first;
        m_last = last;
        // Only threads that really started are counted, or the wait for m_working to reach 0 would
        // never end.
        m_wanted = std::min(helpers, int(m_threads.size()));
        m_working = m_wanted;
        ++m_round;
    }
    m_wake.notify_all();
    DrawShare();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Helpers call through a pointer to the caller's function, so Draw must not return before they
    // are done.
    m_finished.wait(lock, [this] { return m_working == 0; });
    m_draw = nullptr;
}

void LinePool::DrawShare()
{
    for (int i = m_next++; i < m_last; i = m_next++)
        (*m_draw)(i);
}

void LinePool::Serve(int index)
{
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_closing || m_round != seen; });
            if (m_closing)
                return;
            seen = m_round;
            // A helper beyond the wanted number sits the round out and leaves m_working alone,
            // since it was not counted there.
            if (index >= m_wanted)
                continue;
        }
        DrawShare();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_working == 0)
            m_finished.notify_one();
    }
}
