#include "threads/LinePool.h"

#include "threads/qlUsableCores.h"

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

// One call's lines: handed out one at a time to the calling thread and to the helpers
// that join it.
struct Job {
    const std::function<void(int)>* draw;
    std::atomic<int> next;
    int last;
    int room;         // helpers that may still join
    int working = 0;  // helpers drawing its lines now

    bool Open() const { return room > 0 && next.load(std::memory_order_relaxed) < last; }

    void DrawShare()
    {
        for (int i = next++; i < last; i = next++)
            (*draw)(i);
    }
};

}  // namespace

struct LinePool::Crew {
    std::mutex mutex;
    std::condition_variable wake, finished, ready;
    std::vector<std::thread> threads;
    int started = 0;  // threads that have begun to serve
    std::vector<Job*> jobs;  // the jobs being drawn
    bool closing = false;
    const pid_t owner = getpid();  // the process whose threads these are

    // With `lock` on `mutex`. Returns once every thread has started: a thread still
    // starting holds locks of the runtime, and a fork then would leave a child that can
    // never take them.
    void Grow(int helpers, std::unique_lock<std::mutex>& lock)
    {
        // A thread that cannot be started leaves its share to the others.
        try {
            while (int(threads.size()) < helpers)
                threads.emplace_back([this] { Serve(); });
        } catch (...) {
        }
        ready.wait(lock, [&] { return started == int(threads.size()); });
    }

    // The open job with the fewest helpers: jobs drawn side by side share the threads.
    Job* Pick() const
    {
        Job* best = nullptr;
        for (Job* job : jobs)
            if (job->Open() && (!best || job->working < best->working))
                best = job;
        return best;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++started;
        ready.notify_all();
        for (;;) {
            Job* job = nullptr;
            wake.wait(lock, [&] { return closing || (job = Pick()) != nullptr; });
            if (closing)
                return;
            --job->room;
            ++job->working;
            lock.unlock();
            job->DrawShare();
            lock.lock();
            if (--job->working == 0)
                finished.notify_all();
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
    // Asked of the affinity mask at every call, so that a process whose cores are narrowed
    // while it runs (or a child that narrows its own) starts no more threads than it may run.
    return qlUsableCores();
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
    if (c.owner != getpid() || helpers <= 0 || last - first <= 1) {
        for (int i = first; i < last; ++i)
            draw(i);
        return;
    }
    Job job{&draw, {first}, last, helpers};
    {
        std::unique_lock<std::mutex> lock(c.mutex);
        c.Grow(helpers, lock);
        c.jobs.push_back(&job);
    }
    c.wake.notify_all();
    job.DrawShare();
    std::unique_lock<std::mutex> lock(c.mutex);
    c.jobs.erase(std::find(c.jobs.begin(), c.jobs.end(), &job));
    c.finished.wait(lock, [&] { return job.working == 0; });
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
