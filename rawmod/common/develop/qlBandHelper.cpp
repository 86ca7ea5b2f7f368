/*
 * A helper thread makes its own lines, then loops: it takes a band from the board, develops it
 * into a sink, marks it Ready and sleeps until the writer marks it Written. m_held names the band
 * the thread answers for, so Run can reopen it after a throw, a failed line or a stop.
 */
#include "develop/qlBandHelper.h"

#include <memory>
#include <system_error>

#include "develop/qlBandSink.h"
#include "develop/qlBandStart.h"

qlBandHelper::qlBandHelper(qlBandRoad& road, const qlBandPlan& plan, int32_t top, int32_t settle, qlBandBoard& board)
    : m_road(road), m_plan(plan), m_top(top), m_settle(settle), m_board(board)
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
    const std::unique_ptr<qlBandLines> lines = m_road.Make();
    if (!lines)
        return;
    qlBandSink sink(m_plan.Lines());
    qlBandLines& output = *lines;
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
        // The board points at this sink, which the next band reuses, so the thread must not go on
        // before the writer has finished with it.
        m_board.changed.wait(lock, [&] { return m_board.stop || m_board.states[held] == qlBandState::Written; });
        // Tests the state, not stop: a band written just as stop is set must not be reopened.
        if (m_board.states[held] != qlBandState::Written)
            return;
        m_board.holders[held] = nullptr;
        m_held = -1;
    }
}

void qlHelperThreads::Start(qlBandHelper& helper)
{
    try {
        // The thread keeps a reference, so the helper must stay at its address until the join.
        m_threads.emplace_back([&helper] { helper.Run(); });
    } catch (const std::system_error&) {
    }
}

void qlHelperThreads::StopAndJoin()
{
    {
        // Without the lock, a helper between its check of stop and its sleep could miss the
        // notify.
        std::lock_guard<std::mutex> lock(m_board.mutex);
        m_board.stop = true;
        m_board.changed.notify_all();
    }
    // Joined with the mutex released, since Run needs it to give a band back.
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
}
