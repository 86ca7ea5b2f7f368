#include "develop/qlBandHelper.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "develop/qlBandSink.h"
#include "develop/qlBandStart.h"
#include "stages/qlcOutputProc.h"
#include "streams/qlStreams.h"

namespace {

struct ViewDispose {
    void operator()(qllStream* s) const { qlDisposeMemStream(s, 0); }
};

}  // namespace

qlBandHelper::qlBandHelper(const qlPipelineRecipe& recipe, void* plane, uint32_t planeBytes, const qlBandPlan& plan,
                           int32_t top, int32_t settle, qlBandBoard& board)
    : m_recipe(recipe), m_plane(plane), m_planeBytes(planeBytes), m_plan(plan), m_top(top), m_settle(settle),
      m_board(board)
{
}

void qlBandHelper::Run()
{
    try {
        Develop();
    } catch (...) {
        // Nothing may leave a thread; the bands it held are given back below.
    }
    std::lock_guard<std::mutex> lock(m_board.mutex);
    for (int32_t& held : m_held)
        if (held >= 0 && m_board.states[size_t(held)] != qlBandState::Written) {
            m_board.states[size_t(held)] = qlBandState::Open;
            m_board.holders[size_t(held)] = nullptr;
            m_board.changed.notify_all();
        }
}

int qlBandHelper::FreeSink()
{
    int free = -1;
    for (int k = kSinks - 1; k >= 0; --k) {
        int32_t& held = m_held[k];
        if (held >= 0 && m_board.states[size_t(held)] == qlBandState::Written) {
            m_board.holders[size_t(held)] = nullptr;
            held = -1;
        }
        if (held < 0)
            free = k;
    }
    return free;
}

void qlBandHelper::GiveBackAndWait()
{
    std::unique_lock<std::mutex> lock(m_board.mutex);
    for (int32_t& held : m_held)
        if (held >= 0 && m_board.states[size_t(held)] == qlBandState::Taken) {
            m_board.states[size_t(held)] = qlBandState::Open;
            held = -1;
            m_board.changed.notify_all();
        }
    m_board.changed.wait(lock, [&] {
        FreeSink();
        return m_board.stop || std::all_of(m_held, m_held + kSinks, [](int32_t h) { return h < 0; });
    });
}

void qlBandHelper::Develop()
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
    // A sink takes its memory at its first line: the second costs nothing unless it is used.
    qlBandSink sinks[kSinks] = {qlBandSink(m_plan.Lines()), qlBandSink(m_plan.Lines())};
    // However this is left, the sinks outlive the writer's reads of them: the band being made
    // goes back to the board, and the ones made wait to be written (unless the board says stop,
    // when the writer reads no sink of a helper any more).
    struct Settled {
        qlBandHelper& helper;
        ~Settled() { helper.GiveBackAndWait(); }
    } settled{*this};
    qlcOutputProc& output = *pipeline.Output();
    for (;;) {
        int slot = -1;
        {
            std::unique_lock<std::mutex> lock(m_board.mutex);
            m_board.changed.wait(lock, [&] { return m_board.stop || (slot = FreeSink()) >= 0; });
            if (m_board.stop || (m_held[slot] = m_board.Take()) < 0)
                return;
        }
        qlBandSink& sink = sinks[slot];
        sink.Clear();
        const qlBand band = m_plan.At(m_held[slot]);
        for (int32_t line = band.first; line <= band.last; ++line) {
            if (m_board.stop)
                return;
            if (qlAdvanceToLine(output, line, m_top, m_settle) || output.WriteLine(sink.Stream()))
                return;
        }
        std::lock_guard<std::mutex> lock(m_board.mutex);
        const size_t held = size_t(m_held[slot]);
        m_board.states[held] = qlBandState::Ready;
        m_board.holders[held] = &sink;
        m_board.changed.notify_all();
    }
}

void qlHelperThreads::Start(qlBandHelper& helper)
{
    try {
        m_threads.emplace_back([&helper] { helper.Run(); });
    } catch (const std::system_error&) {
    }
}

void qlHelperThreads::StopAndJoin()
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
