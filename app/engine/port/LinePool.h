// LinePool: helper threads shared by the whole process for work made of independent
// lines (the renderers' rows and columns, the rows of a resized image). The threads
// are started once, on first use, since starting threads for every render (the preview
// draws a dozen small ones per stitch) cost more than the drawing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LinePool {
public:
    // The process's pool; its threads are joined at exit.
    static LinePool& Shared();

    // Threads that work on one job, the caller's included: 0 means one per core, 1 the
    // calling thread only. Whatever the count, every job's result is the same.
    static void SetThreadCount(int count);
    static int ThreadCount();

    LinePool() = default;
    ~LinePool();
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    // Draws lines first..last-1 with draw(i), on the calling thread and up to `helpers`
    // of the pool's threads, and returns once every line is drawn. While another job
    // has the pool, the calling thread draws them all: the lines come out the same.
    void Draw(const std::function<void(int)>& draw, int first, int last, int helpers);
    // The same with as many helpers as the thread count allows and each takes lines.
    void DrawAll(const std::function<void(int)>& draw, int count, int minLinesPerThread);

private:
    void Grow(int helpers);
    void DrawShare();
    void Serve(int index);

    std::mutex m_use;  // held by the render that has the pool
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_draw = nullptr;
    std::atomic<int> m_next{0};
    int m_last = 0;
    int m_wanted = 0;   // helpers that take part in this round
    int m_working = 0;  // of them, those not yet done
    unsigned m_round = 0;
    bool m_closing = false;
};
