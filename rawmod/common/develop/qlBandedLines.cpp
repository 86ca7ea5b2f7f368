#include "develop/qlBandedLines.h"

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

#include "develop/qlBandBoard.h"
#include "develop/qlBandHelper.h"
#include "develop/qlBandSink.h"
#include "develop/qlBandStart.h"
#include "develop/qlLineProgress.h"
#include "qlRawModStatus.h"
#include "stages/qlcOutputProc.h"
#include "streams/qlStreams.h"

namespace {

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
// sinks, the others developed by its own pipeline as on one thread. While the band it is to write
// next is still being developed by a helper, it develops a band further down into a sink of its
// own, as a helper would, instead of waiting idle; between two of that band's lines it writes
// the bands the helpers have finished, so that no helper waits for it to take the next band.
class BandWriter {
public:
    BandWriter(qlBandRoad& road, const qlBandPlan& plan, int32_t top, int32_t settle, qlBandBoard& board,
               qlHelperThreads& helpers, qllStream* work, qlLineReports& progress)
        : m_road(road), m_plan(plan), m_top(top), m_settle(settle), m_board(board), m_helpers(helpers),
          m_work(work), m_watch(work), m_progress(progress), m_ahead(plan.Lines())
    {
    }

    int32_t WriteBands()
    {
        while (m_next < m_plan.Count()) {
            const int32_t k = m_next;
            std::unique_lock<std::mutex> lock(m_board.mutex);
            while (m_next == k && m_board.states[size_t(k)] == qlBandState::Taken) {
                const int32_t ahead = m_aheadWorks && !m_aheadHeld ? m_board.Take() : -1;
                if (ahead < 0) {
                    m_board.changed.wait(lock);
                    continue;
                }
                lock.unlock();
                const bool developed = DevelopAhead(m_plan.At(ahead));
                lock.lock();
                // A band that could not be developed here goes back to the board, and this
                // thread only writes from then on.
                m_board.states[size_t(ahead)] = developed ? qlBandState::Ready : qlBandState::Open;
                m_board.holders[size_t(ahead)] = developed ? &m_ahead : nullptr;
                m_aheadHeld = developed;
                m_aheadWorks = developed;
                m_board.changed.notify_all();
                if (m_writeStatus)
                    return m_writeStatus;
            }
            if (m_next != k)
                continue;  // written while this thread developed ahead
            int32_t s = 0;
            if (m_board.states[size_t(k)] == qlBandState::Ready) {
                const qlBandSink* sink = m_board.holders[size_t(k)];
                lock.unlock();
                s = sink->WriteOut(m_plan.At(k), m_top, m_progress, m_work);
                lock.lock();
                if (sink == &m_ahead) {
                    m_board.holders[size_t(k)] = nullptr;
                    m_aheadHeld = false;
                }
            } else {
                m_board.states[size_t(k)] = qlBandState::Taken;
                lock.unlock();
                s = DevelopAndWrite(m_plan.At(k));
                lock.lock();
            }
            m_board.states[size_t(k)] = qlBandState::Written;
            m_board.next = m_next = k + 1;
            m_board.changed.notify_all();
            if (s)
                return s;
        }
        return 0;
    }

    // Writes the bands from the next one on that helpers have finished, up to the first that is
    // not ready; a failed write or a cancel ends the develop.
    int32_t WriteFinishedBands()
    {
        std::unique_lock<std::mutex> lock(m_board.mutex);
        while (m_next < m_plan.Count() && m_board.states[size_t(m_next)] == qlBandState::Ready) {
            const int32_t k = m_next;
            const qlBandSink* sink = m_board.holders[size_t(k)];
            lock.unlock();
            const int32_t s = sink->WriteOut(m_plan.At(k), m_top, m_progress, m_work);
            lock.lock();
            m_board.states[size_t(k)] = qlBandState::Written;
            m_board.next = m_next = k + 1;
            m_board.changed.notify_all();
            if (s)
                return s;
        }
        return 0;
    }

private:
    int32_t DevelopAndWrite(const qlBand& band)
    {
        for (int32_t line = band.first; line <= band.last; ++line) {
            if (line > m_top)
                if (const int32_t s = m_progress.Line(line))
                    return s;
            int32_t s = DevelopLine(line);
            // What the helpers hold may be what this line lacked: they stop, and the line is
            // made again by lines built anew, as are the lines after it, on this thread.
            if (s == QL_RAW_NO_MEMORY && !m_watch.Called() && m_helpers.Running()) {
                m_helpers.StopAndJoin();
                s = m_road.RebuildFirst();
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
        qlBandLines* output = m_road.First();
        if (!output)
            return QL_RAW_MISSING;
        if (const int32_t s = Advance(*output, line))
            return s;
        return output->WriteLine(m_watch.Stream());
    }
    // The lines of band into the writer's own sink; false when one cannot be made or kept.
    bool DevelopAhead(const qlBand& band)
    {
        qlBandLines* output = m_road.First();
        if (!output)
            return false;
        m_ahead.Clear();
        for (int32_t line = band.first; line <= band.last; ++line) {
            if (Advance(*output, line) || output->WriteLine(m_ahead.Stream())) {
                // The stages may have stopped part way through a line: the next line this
                // pipeline makes is made from a fresh start.
                m_fresh = true;
                return false;
            }
            // The band is given up when the develop ends while it is made.
            if ((m_writeStatus = WriteFinishedBands()) != 0)
                return false;
        }
        return true;
    }
    int32_t Advance(qlBandLines& output, int32_t line)
    {
        const int32_t s = qlAdvanceToLine(output, line, m_top, m_settle, m_fresh);
        m_fresh = m_fresh && s != 0;
        return s;
    }

    qlBandRoad& m_road;
    const qlBandPlan& m_plan;
    int32_t m_top;
    int32_t m_settle;
    qlBandBoard& m_board;
    qlHelperThreads& m_helpers;
    qllStream* m_work;
    WriteWatch m_watch;
    qlLineReports& m_progress;
    qlBandSink m_ahead;
    int32_t m_next = 0;        // the band to write next
    int32_t m_writeStatus = 0; // a write made while developing ahead failed, or a cancel
    bool m_aheadHeld = false;  // a band developed into m_ahead waits to be written
    bool m_aheadWorks = true;
    bool m_fresh = false;      // the lines must start afresh at the next one
};

// A pipeline's lines: its output stage.
class OutputLines final : public qlBandLines {
public:
    explicit OutputLines(qlcOutputProc* output = nullptr) : m_output(output) {}
    void Set(qlcOutputProc* output) { m_output = output; }
    qlcOutputProc* Output() const { return m_output; }
    int32_t CurrentLine() const override { return m_output->CurrentLine(); }
    int32_t StartAt(int32_t line) override { return m_output->StartAt(line); }
    int32_t GetLine(int32_t line) override { return m_output->GetLine(line); }
    int32_t WriteLine(qllStream* stream) override { return m_output->WriteLine(stream); }

private:
    qlcOutputProc* m_output;
};

struct ViewDispose {
    void operator()(qllStream* s) const { qlDisposeMemStream(s, 0); }
};

// A helper's pipeline over a view of its own of the decoded plane; the view is declared first
// so that it outlives the pipeline whose reader closes it.
class HelperPipeline final : public qlBandLines {
public:
    HelperPipeline(const qlPipelineRecipe& recipe, void* plane, uint32_t planeBytes)
        : m_view(qlCreateMemStreamOnBuffer(planeBytes, plane, QLL_PROGRESS_NONE, nullptr)), m_recipe(recipe)
    {
    }
    bool Build()
    {
        if (!m_view)
            return false;
        m_recipe.build.plane = m_view.get();
        if (m_pipeline.Build(m_recipe) || !m_pipeline.Output())
            return false;
        m_lines.Set(m_pipeline.Output());
        return true;
    }
    int32_t CurrentLine() const override { return m_lines.CurrentLine(); }
    int32_t StartAt(int32_t line) override { return m_lines.StartAt(line); }
    int32_t GetLine(int32_t line) override { return m_lines.GetLine(line); }
    int32_t WriteLine(qllStream* stream) override { return m_lines.WriteLine(stream); }

private:
    std::unique_ptr<qllStream, ViewDispose> m_view;
    qlPipelineRecipe m_recipe;  // its build outlives the pipeline, whose stages point into it
    qlcPipeline m_pipeline;
    OutputLines m_lines;
};

// The pipelines of a develop: the calling thread's, and the helpers' built from the recipe.
class PipelineRoad final : public qlBandRoad {
public:
    PipelineRoad(qlcPipeline& first, const qlPipelineRecipe& recipe, void* plane)
        : m_first(first), m_recipe(recipe), m_plane(plane), m_planeBytes(qlGetMemStreamLength(recipe.build.plane)),
          m_lines(first.Output())
    {
    }
    qlBandLines* First() override
    {
        m_lines.Set(m_first.Output());
        return m_lines.Output() ? &m_lines : nullptr;
    }
    int32_t RebuildFirst() override { return m_first.Build(m_recipe); }
    int32_t HaveBuffers() override { return m_first.HaveBuffers(); }
    int32_t LinesToSettle() const override { return m_first.LinesToSettle(); }
    std::unique_ptr<qlBandLines> Make() override
    {
        auto helper = std::make_unique<HelperPipeline>(m_recipe, m_plane, m_planeBytes);
        if (!helper->Build())
            return nullptr;
        return helper;
    }

private:
    qlcPipeline& m_first;
    const qlPipelineRecipe& m_recipe;
    void* m_plane;
    uint32_t m_planeBytes;
    OutputLines m_lines;
};

}  // namespace

int32_t qlDevelopBands(qlBandRoad& road, int32_t top, int32_t bottom, int32_t threads, qlLineReports& progress,
                       qllStream* work)
{
    if (!road.First())
        return QL_RAW_UNSUPPORTED;
    const qlBandPlan plan(top, bottom, qlBandLinesFor(bottom - top + 1, threads));
    const int32_t settle = road.LinesToSettle();
    const int32_t helpers = std::min(threads - 1, plan.Count() - 1);
    qlBandBoard board(plan.Count());
    // The writer develops the first band itself, started at the top as on one thread. It has
    // the buffers of its lines before any helper runs, so that they are had first, and makes
    // its first line while the helpers build their lines and start their bands.
    board.states[0] = qlBandState::Reserved;
    if (const int32_t s = road.HaveBuffers())
        return s;
    std::list<qlBandHelper> helperState;
    qlHelperThreads running(board);
    // The helpers start spread evenly below the writer's band, so that each goes on from its
    // first band into the open ones after it, as the writer does, rather than all starting at
    // the top and each taking a band away from the others' lines.
    for (int32_t h = 0; h < helpers; ++h)
        running.Start(helperState.emplace_back(road, plan, top, settle, board,
                                               std::max((h + 1) * plan.Count() / (helpers + 1), int32_t(1))));
    return BandWriter(road, plan, top, settle, board, running, work, progress).WriteBands();
}

int32_t qlPullLinesInBands(qlcPipeline& first, const qlPipelineRecipe& recipe, const qlDevelopGeometry& g,
                           int32_t threads, qllStream* work, const qllStream* out)
{
    void* plane = qlGetMemStreamBuffer(recipe.build.plane);
    if (!first.Output() || !plane || !first.RunsInBands())
        return QL_RAW_UNSUPPORTED;
    PipelineRoad road(first, recipe, plane);
    qlLineProgress progress(out, g);
    return qlDevelopBands(road, g.output.top, g.output.bottom, threads, progress, work);
}

int32_t qlWriteOpened(qllStream* work, const std::function<int32_t()>& write)
{
    qllStatus status = 0;
    work->open(work->context, QLL_OPEN_WRITE, &status);
    if (status)
        return status;
    if (const int32_t s = write())
        return s;
    work->close(work->context, &status);
    return status;
}
