// LinePool: helper threads shared by the whole process for work made of lines (the
// renderers' rows and columns, the rows of a resized image, the bands of a JPEG). The threads
// are started once, on first use, since starting threads for every render (the preview
// draws a dozen small ones per stitch) cost more than the drawing.
#pragma once

#include <functional>

namespace platform {

class LinePool {
public:
    // The process's pool; its threads are joined at exit.
    static LinePool& Shared();

    // Threads that work on one job, the caller's included: 0 means one per core, 1 the
    // calling thread only. Whatever the count, every job's result is the same.
    static void SetThreadCount(int count);
    static int ThreadCount();

    LinePool();
    ~LinePool();
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    // Draws lines first..last-1 with draw(i), on the calling thread and up to `helpers`
    // of the pool's threads, and returns once every line is drawn. Jobs from several
    // threads at once, or from inside a line of another job, share the pool's threads:
    // each waits only for its own lines. Lines are handed out in increasing order, so a
    // line may wait for an earlier one of its own job, which has been handed out by then.
    // In a child made by fork the calling thread draws them all. Whoever draws a line,
    // the lines come out the same.
    void Draw(const std::function<void(int)>& draw, int first, int last, int helpers);
    // The same with as many helpers as the thread count allows and each takes lines.
    void DrawAll(const std::function<void(int)>& draw, int count, int minLinesPerThread);

private:
    struct Crew;
    Crew* m_crew;  // a forked child leaves it alone: its locks may be held by threads
                   // that exist only in the parent
};

}  // namespace platform
