#include "develop/qlBandHelper.h"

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
        // Nothing may leave a thread; the band it held is given back below.
    }
    if (m_held >= 0) {
        std::lock_guard<std::mutex> lock(m_board.mutex);
        m_board.states[size_t(m_held)] = qlBandState::Open;
        m_board.holders[size_t(m_held)] = nullptr;
        m_board.changed.notify_all();
    }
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
    qlBandSink sink(m_plan.Lines());
    qlcOutputProc& output = *pipeline.Output();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_board.mutex);
            if (m_board.stop || (m_held = m_board.Take()) < 0)
                return;
        }
        sink.Clear();
        const qlBand band = m_plan.At(m_held);
        for (int32_t line = band.first; line <= band.last; ++line) {
            if (m_board.stop)
                return;
            if (qlAdvanceToLine(output, line, m_top, m_settle) || output.WriteLine(sink.Stream()))
                return;
        }
        std::unique_lock<std::mutex> lock(m_board.mutex);
        const size_t held = size_t(m_held);
        m_board.states[held] = qlBandState::Ready;
        m_board.holders[held] = &sink;
        m_board.changed.notify_all();
        m_board.changed.wait(lock, [&] { return m_board.stop || m_board.states[held] == qlBandState::Written; });
        if (m_board.states[held] != qlBandState::Written)
            return;
        m_board.holders[held] = nullptr;
        m_held = -1;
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
