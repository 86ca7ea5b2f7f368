#include "develop/qlBandedLines.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "develop/qlLineProgress.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"
#include "stages/qlcOutputProc.h"
#include "streams/qlStreams.h"

namespace {

struct Band {
    int32_t first;
    int32_t last;
};

class BandPlan {
public:
    BandPlan(int32_t top, int32_t bottom) : m_top(top), m_bottom(bottom) {}
    int32_t Count() const { return (m_bottom - m_top) / kBandLines + 1; }
    Band At(int32_t k) const
    {
        const int32_t first = m_top + k * kBandLines;
        return {first, std::min(first + kBandLines - 1, m_bottom)};
    }

private:
    int32_t m_top;
    int32_t m_bottom;
};

// Brings the output stage to line: on from where it stands when that is no further above line
// than a start would be (every line a pipeline has written stands settled), else started far
// enough above line to have settled there.
int32_t advanceTo(qlcOutputProc& output, int32_t line, int32_t top, int32_t settle)
{
    const int32_t start = std::max(top, line - settle);
    int32_t current = output.CurrentLine();
    const bool onTheWay = current >= top && current >= start - 1 && current <= line;
    if (!onTheWay) {
        if (const int32_t s = output.StartAt(start))
            return s;
        current = start;
    }
    while (current < line)
        if (const int32_t s = output.GetLine(++current))
            return s;
    return 0;
}

// The lines of one band as the output stage wrote them, one write a line, kept in working
// memory until the lines above them are out.
class BandSink {
public:
    BandSink()
    {
        m_record.context = this;
        m_record.reserved2 = 2;
        m_record.progressMode = QLL_PROGRESS_NONE;
        m_record.write = &Write;
        m_lengths.reserve(size_t(kBandLines));
    }
    ~BandSink() { qlFreeMem(m_bytes); }
    BandSink(const BandSink&) = delete;
    BandSink& operator=(const BandSink&) = delete;

    qllStream* Stream() { return &m_record; }
    void Clear()
    {
        m_used = 0;
        m_lengths.clear();
    }
    // Writes the kept lines of band into work, each after its progress report (none before the
    // develop's first line): the calls a develop on one thread makes for those lines.
    int32_t WriteOut(const Band& band, int32_t top, qlLineProgress& progress, qllStream* work) const
    {
        if (m_lengths.size() != size_t(band.last - band.first + 1))
            return QL_RAW_MISSING;
        uint32_t at = 0;
        for (size_t i = 0; i < m_lengths.size(); ++i) {
            const int32_t line = band.first + int32_t(i);
            if (line > top)
                if (const int32_t s = progress.Line(line))
                    return s;
            uint32_t length = m_lengths[i];
            qllStatus status = 0;
            work->write(work->context, m_bytes + at, &length, &status);
            if (status)
                return status;
            at += m_lengths[i];
        }
        return 0;
    }

private:
    static void Write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
    {
        auto* sink = static_cast<BandSink*>(context);
        *status = sink->Keep(static_cast<const uint8_t*>(buffer), *length);
    }
    int32_t Keep(const uint8_t* line, uint32_t length)
    {
        if (m_lengths.size() == m_lengths.capacity() || length > UINT32_MAX - m_used)
            return QL_RAW_BAD_SETTING;
        if (m_used + length > m_capacity) {
            // The first line tells the band's size; a longer line later grows the buffer.
            const uint64_t wanted = std::max<uint64_t>(uint64_t(m_used) + length, uint64_t(length) * kBandLines);
            if (wanted > UINT32_MAX)
                return QL_RAW_NO_MEMORY;
            auto* grown = static_cast<uint8_t*>(qlAllocBlock(uint32_t(wanted)));
            if (!grown)
                return QL_RAW_NO_MEMORY;
            if (m_used)
                std::memcpy(grown, m_bytes, m_used);
            qlFreeMem(m_bytes);
            m_bytes = grown;
            m_capacity = uint32_t(wanted);
        }
        std::memcpy(m_bytes + m_used, line, length);
        m_used += length;
        m_lengths.push_back(length);
        return 0;
    }

    qllStream m_record{};
    uint8_t* m_bytes = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    std::vector<uint32_t> m_lengths;
};

// Reserved: kept for the writer, which develops it itself.
enum class BandState : uint8_t { Open, Reserved, Taken, Ready, Written };

// Who develops which band, and where the writer stands; every field under the mutex but stop,
// which the threads also read between lines.
struct BandBoard {
    explicit BandBoard(int32_t count) : states(size_t(count), BandState::Open), holders(size_t(count), nullptr) {}

    // The first open band at or after the writer's, or -1.
    int32_t Take()
    {
        for (size_t k = size_t(next); k < states.size(); ++k)
            if (states[k] == BandState::Open) {
                states[k] = BandState::Taken;
                return int32_t(k);
            }
        return -1;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<BandState> states;
    std::vector<const BandSink*> holders;
    int32_t next = 0;
    std::atomic<bool> stop{false};
};

struct ViewDispose {
    void operator()(qllStream* s) const { qlDisposeMemStream(s, 0); }
};

// A thread that develops bands ahead of the writer with a pipeline of its own. Whatever goes
// wrong in it only retires it: its band goes back to the board, for another thread or the writer.
class BandHelper {
public:
    BandHelper(const qlPipelineRecipe& recipe, void* plane, uint32_t planeBytes, const BandPlan& plan, int32_t top,
               int32_t settle, BandBoard& board)
        : m_recipe(recipe), m_plane(plane), m_planeBytes(planeBytes), m_plan(plan), m_top(top), m_settle(settle),
          m_board(board)
    {
    }

    void Run()
    {
        try {
            Develop();
        } catch (...) {
            // Nothing may leave a thread; the band it held is given back below.
        }
        if (m_held >= 0) {
            std::lock_guard<std::mutex> lock(m_board.mutex);
            m_board.states[size_t(m_held)] = BandState::Open;
            m_board.holders[size_t(m_held)] = nullptr;
            m_board.changed.notify_all();
        }
    }

private:
    void Develop()
    {
        // The view is declared first so that it outlives the pipeline whose reader closes it.
        std::unique_ptr<qllStream, ViewDispose> view(
            qlCreateMemStreamOnBuffer(m_planeBytes, m_plane, QLL_PROGRESS_NONE, nullptr));
        if (!view)
            return;
        m_recipe.build.plane = view.get();
        qlcPipeline pipeline;
        if (pipeline.Build(m_recipe) || !pipeline.Output())
            return;
        BandSink sink;
        qlcOutputProc& output = *pipeline.Output();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_board.mutex);
                if (m_board.stop || (m_held = m_board.Take()) < 0)
                    return;
            }
            sink.Clear();
            const Band band = m_plan.At(m_held);
            for (int32_t line = band.first; line <= band.last; ++line) {
                if (m_board.stop)
                    return;
                if (advanceTo(output, line, m_top, m_settle) || output.WriteLine(sink.Stream()))
                    return;
            }
            std::unique_lock<std::mutex> lock(m_board.mutex);
            m_board.states[size_t(m_held)] = BandState::Ready;
            m_board.holders[size_t(m_held)] = &sink;
            m_board.changed.notify_all();
            const size_t held = size_t(m_held);
            m_board.changed.wait(lock, [&] { return m_board.stop || m_board.states[held] == BandState::Written; });
            m_board.holders[held] = nullptr;
            m_held = -1;
        }
    }

    qlPipelineRecipe m_recipe;  // its build outlives the pipeline, whose stages point into it
    void* m_plane;
    uint32_t m_planeBytes;
    BandPlan m_plan;
    int32_t m_top;
    int32_t m_settle;
    BandBoard& m_board;
    int32_t m_held = -1;
};

// Stops the helpers and waits for them, however the writer leaves.
class HelperThreads {
public:
    explicit HelperThreads(BandBoard& board) : m_board(board) {}
    ~HelperThreads() { StopAndJoin(); }
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    void Start(BandHelper& helper)
    {
        try {
            m_threads.emplace_back([&helper] { helper.Run(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for develop the same lines.
        }
    }
    bool Running() const { return !m_threads.empty(); }
    // Every band a helper held, developed or not, is open again afterwards.
    void StopAndJoin()
    {
        {
            std::lock_guard<std::mutex> lock(m_board.mutex);
            m_board.stop = true;
            m_board.changed.notify_all();
        }
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    BandBoard& m_board;
    std::vector<std::thread> m_threads;
};

// Passes the output stage's writes on to the develop's stream, noting whether one was made.
class WriteWatch {
public:
    explicit WriteWatch(qllStream* target) : m_target(target)
    {
        m_record.context = this;
        m_record.reserved2 = 2;
        m_record.progressMode = QLL_PROGRESS_NONE;
        m_record.write = &Write;
    }
    qllStream* Stream() { return &m_record; }
    void Clear() { m_called = false; }
    bool Called() const { return m_called; }

private:
    static void Write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
    {
        auto* watch = static_cast<WriteWatch*>(context);
        watch->m_called = true;
        watch->m_target->write(watch->m_target->context, buffer, length, status);
    }

    qllStream m_record{};
    qllStream* m_target;
    bool m_called = false;
};

// The calling thread: writes the bands in line order, those the helpers developed from their
// sinks, the others developed by its own pipeline as on one thread.
class BandWriter {
public:
    BandWriter(qlcPipeline& pipeline, const qlPipelineRecipe& recipe, const BandPlan& plan, const qlDevelopGeometry& g,
               int32_t settle, BandBoard& board, HelperThreads& helpers, qllStream* work, const qllStream* out)
        : m_pipeline(pipeline), m_recipe(recipe), m_plan(plan), m_top(g.output.top), m_settle(settle),
          m_board(board), m_helpers(helpers), m_work(work), m_watch(work), m_progress(out, g)
    {
    }

    int32_t WriteBands()
    {
        for (int32_t k = 0; k < m_plan.Count(); ++k) {
            std::unique_lock<std::mutex> lock(m_board.mutex);
            m_board.changed.wait(lock, [&] { return m_board.states[size_t(k)] != BandState::Taken; });
            int32_t s = 0;
            if (m_board.states[size_t(k)] == BandState::Ready) {
                const BandSink* sink = m_board.holders[size_t(k)];
                lock.unlock();
                s = sink->WriteOut(m_plan.At(k), m_top, m_progress, m_work);
                lock.lock();
            } else {
                m_board.states[size_t(k)] = BandState::Taken;
                lock.unlock();
                s = DevelopAndWrite(m_plan.At(k));
                lock.lock();
            }
            m_board.states[size_t(k)] = BandState::Written;
            m_board.next = k + 1;
            m_board.changed.notify_all();
            if (s)
                return s;
        }
        return 0;
    }

private:
    int32_t DevelopAndWrite(const Band& band)
    {
        for (int32_t line = band.first; line <= band.last; ++line) {
            if (line > m_top)
                if (const int32_t s = m_progress.Line(line))
                    return s;
            int32_t s = DevelopLine(line);
            // What the helpers hold may be what this line lacked: they stop, and the line is
            // made again by a pipeline built anew, as are the lines after it, on this thread.
            if (s == QL_RAW_NO_MEMORY && !m_watch.Called() && m_helpers.Running()) {
                m_helpers.StopAndJoin();
                s = m_pipeline.Build(m_recipe);
                if (s == 0)
                    s = DevelopLine(line);
            }
            if (s)
                return s;
        }
        return 0;
    }
    int32_t DevelopLine(int32_t line)
    {
        m_watch.Clear();
        qlcOutputProc* output = m_pipeline.Output();
        if (!output)
            return QL_RAW_MISSING;
        if (const int32_t s = advanceTo(*output, line, m_top, m_settle))
            return s;
        return output->WriteLine(m_watch.Stream());
    }

    qlcPipeline& m_pipeline;
    const qlPipelineRecipe& m_recipe;
    const BandPlan& m_plan;
    int32_t m_top;
    int32_t m_settle;
    BandBoard& m_board;
    HelperThreads& m_helpers;
    qllStream* m_work;
    WriteWatch m_watch;
    qlLineProgress m_progress;
};

}  // namespace

int32_t qlPullLinesInBands(qlcPipeline& first, const qlPipelineRecipe& recipe, const qlDevelopGeometry& g,
                           int32_t threads, qllStream* work, const qllStream* out)
{
    qlcOutputProc* output = first.Output();
    void* plane = qlGetMemStreamBuffer(recipe.build.plane);
    if (!output || !plane || !first.RunsInBands())
        return QL_RAW_UNSUPPORTED;
    qllStatus status = 0;
    work->open(work->context, QLL_OPEN_WRITE, &status);
    if (status)
        return status;
    const BandPlan plan(g.output.top, g.output.bottom);
    const int32_t settle = first.LinesToSettle();
    const int32_t helpers = std::min(threads - 1, plan.Count() - 1);
    BandBoard board(plan.Count());
    // The writer develops the first band itself, started at the top as on one thread, and
    // before any helper runs, so that the rings it needs are had first.
    board.states[0] = BandState::Reserved;
    if (const int32_t s = output->StartAt(g.output.top))
        return s;
    std::list<BandHelper> helperState;
    int32_t s = 0;
    {
        HelperThreads running(board);
        for (int32_t h = 0; h < helpers; ++h)
            running.Start(helperState.emplace_back(recipe, plane, qlGetMemStreamLength(recipe.build.plane), plan,
                                                   g.output.top, settle, board));
        s = BandWriter(first, recipe, plan, g, settle, board, running, work, out).WriteBands();
    }
    if (s)
        return s;
    work->close(work->context, &status);
    return status;
}
