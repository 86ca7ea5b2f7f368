#include "develop/qlDevelopWorkers.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "develop/qlDevelopThreads.h"

namespace {

// The counts set, by the thread that set them. Not thread_local: a module is loaded and unloaded
// many times in one process, and every load of a library with thread-local storage leaves its
// block in each thread's table of them, which the leak checker then walks, stale entries and all.
// A develop looks its count up once a pass, so the lock costs nothing.
struct WorkerCounts {
    std::mutex lock;
    std::map<std::thread::id, int32_t> counts;

    int32_t Get()
    {
        const std::lock_guard<std::mutex> held(lock);
        const auto found = counts.find(std::this_thread::get_id());
        return found == counts.end() ? 1 : found->second;
    }
    void Set(int32_t count)
    {
        const std::lock_guard<std::mutex> held(lock);
        if (count == 1)
            counts.erase(std::this_thread::get_id());
        else
            counts[std::this_thread::get_id()] = count;
    }
};

WorkerCounts& Counts()
{
    static WorkerCounts counts;
    return counts;
}

}  // namespace

qlDevelopWorkersScope::qlDevelopWorkersScope(int32_t threads) : m_previous(Counts().Get())
{
    Counts().Set(std::clamp(threads, int32_t(1), kMostDevelopThreads));
}

qlDevelopWorkersScope::~qlDevelopWorkersScope()
{
    Counts().Set(m_previous);
}

int32_t qlDevelopWorkers()
{
    return Counts().Get();
}

int32_t qlWorkerParts(int32_t count, int32_t least)
{
    if (count <= 0)
        return 1;
    return std::clamp(count / std::max(least, int32_t(1)), int32_t(1), qlDevelopWorkers());
}

void qlSpreadOverWorkers(int32_t count, int32_t least, const std::function<void(int32_t, int32_t, int32_t)>& run)
{
    const int32_t parts = qlWorkerParts(count, least);
    auto first = [&](int32_t part) { return int32_t(int64_t(count) * part / parts); };
    // Joined however this call is left: a thread is never left running.
    struct Joined {
        std::vector<std::thread> threads;
        ~Joined()
        {
            for (std::thread& t : threads)
                if (t.joinable())
                    t.join();
        }
    } joined;
    std::vector<std::thread>& threads = joined.threads;
    threads.reserve(size_t(parts - 1));
    std::vector<int32_t> left;  // the parts no thread could be had for
    for (int32_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back([&, part] { run(part, first(part), first(part + 1)); });
        } catch (const std::system_error&) {
            left.push_back(part);
        }
    }
    if (count > 0)
        run(0, 0, first(1));
    for (int32_t part : left)
        run(part, first(part), first(part + 1));
}

void qlShareOutOverWorkers(int32_t count, const std::function<void(int32_t)>& run)
{
    qlShareOutOverWorkers(count, 1, 1, [&](int32_t, int32_t item, int32_t) { run(item); });
}

void qlShareOutOverWorkers(int32_t count, int32_t least, int32_t take,
                           const std::function<void(int32_t, int32_t, int32_t)>& run)
{
    std::atomic<int32_t> next{0};
    qlSpreadOverWorkers(count, least, [&](int32_t part, int32_t, int32_t) {
        for (int32_t first = next.fetch_add(take); first < count; first = next.fetch_add(take))
            run(part, first, std::min(first + take, count));
    });
}
