#include "develop/qlDevelopWorkers.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "develop/qlDevelopThreads.h"

namespace {

thread_local int32_t t_workers = 1;

}  // namespace

qlDevelopWorkersScope::qlDevelopWorkersScope(int32_t threads) : m_previous(t_workers)
{
    t_workers = std::clamp(threads, int32_t(1), kMostDevelopThreads);
}

qlDevelopWorkersScope::~qlDevelopWorkersScope()
{
    t_workers = m_previous;
}

int32_t qlDevelopWorkers()
{
    return t_workers;
}

int32_t qlWorkerParts(int32_t count, int32_t least)
{
    if (count <= 0)
        return 1;
    return std::clamp(count / std::max(least, int32_t(1)), int32_t(1), t_workers);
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
