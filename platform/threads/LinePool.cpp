#include "threads/LinePool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> g_threadCount{0};

}  // namespace

struct LinePool::Crew {
    std::mutex use;  // held by the job that has the crew
    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    const std::function<void(int)>* draw = nullptr;
    std::atomic<int> next{0};
    int last = 0;
    int wanted = 0;   // helpers that take part in this round
    int working = 0;  // of them, those not yet done
    unsigned round = 0;
    bool closing = false;
    const pid_t owner = getpid();  // the process whose threads these are

    void Grow(int helpers)
    {
        // A thread that cannot be started leaves its share to the others.
        try {
            while (int(threads.size()) < helpers) {
                const int index = int(threads.size());
                threads.emplace_back([this, index] { Serve(index); });
            }
        } catch (...) {
        }
    }

    void DrawShare()
    {
        for (int i = next++; i < last; i = next++)
            (*draw)(i);
    }

    void Serve(int index)
    {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return closing || round != seen; });
                if (closing)
                    return;
                seen = round;
                if (index >= wanted)
                    continue;
            }
            DrawShare();
            std::lock_guard<std::mutex> lock(mutex);
            if (--working == 0)
                finished.notify_one();
        }
    }
};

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
    // Asked once: the count is read from the system at every call, and the searches ask
    // for it thousands of times per stitch.
    static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

LinePool::LinePool() : m_crew(new Crew) {}

LinePool::~LinePool()
{
    if (m_crew->owner != getpid())
        return;
    {
        std::lock_guard<std::mutex> lock(m_crew->mutex);
        m_crew->closing = true;
    }
    m_crew->wake.notify_all();
    for (std::thread& t : m_crew->threads)
        t.join();
    delete m_crew;
}

void LinePool::Draw(const std::function<void(int)>& draw, int first, int last, int helpers)
{
    Crew& c = *m_crew;
    auto drawHere = [&] {
        for (int i = first; i < last; ++i)
            draw(i);
    };
    if (c.owner != getpid())
        return drawHere();
    std::unique_lock<std::mutex> use(c.use, std::try_to_lock);
    if (!use.owns_lock())
        return drawHere();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.Grow(helpers);
        c.draw = &draw;
        c.next = first;
        c.last = last;
        c.wanted = std::min(helpers, int(c.threads.size()));
        c.working = c.wanted;
        ++c.round;
    }
    c.wake.notify_all();
    c.DrawShare();
    std::unique_lock<std::mutex> lock(c.mutex);
    c.finished.wait(lock, [&] { return c.working == 0; });
    c.draw = nullptr;
}

void LinePool::DrawAll(const std::function<void(int)>& draw, int count, int minLinesPerThread)
{
    const int threads =
        std::min(ThreadCount(), std::max(1, count / std::max(1, minLinesPerThread)));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            draw(i);
        return;
    }
    Draw(draw, 0, count, threads - 1);
}

}  // namespace platform
