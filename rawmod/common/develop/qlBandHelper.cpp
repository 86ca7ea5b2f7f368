/*
 * Each helper thread loops over the board: it takes a band, develops its lines into one of its two
 * sinks, marks the band Ready and goes on to the next. Board states, holders and the helper's own
 * band numbers change only under the board's mutex, while the lines are made outside it. When
 * developing ends, for whatever reason, the helper stays until its Ready bands are written or the
 * develop stops, then reopens what is left.
 */
#include "develop/qlBandHelper.h"

#include <memory>
#include <system_error>

#include "develop/qlBandSink.h"
#include "develop/qlBandStart.h"

qlBandHelper::qlBandHelper(qlBandRoad& road, const qlBandPlan& plan, int32_t top, int32_t settle, qlBandBoard& board,
                           int32_t first)
    : m_road(road), m_plan(plan), m_top(top), m_settle(settle), m_board(board), m_first(first),
      m_sinks{qlBandSink(plan.Lines()), qlBandSink(plan.Lines())}
{
}

void qlBandHelper::Run()
{
    try {
        Develop();
    } catch (...) {
        // Nothing may leave a thread; the bands it held are given back below.
    }
    std::unique_lock<std::mutex> lock(m_board.mutex);
    // The band it was making goes back first: the writer may need it before those it holds.
    if (m_developing >= 0 && m_board.states[size_t(m_developing)] == qlBandState::Taken)
        m_board.states[size_t(m_developing)] = qlBandState::Open;
    m_developing = -1;
    m_board.changed.notify_all();
    // Its sinks go with it: the writer writes what they hold first, unless the develop stops,
    // and what it did not write is open again.
    m_board.changed.wait(lock, [&] { return m_board.stop || AllWritten(); });
    for (int32_t& band : m_ready) {
        if (band >= 0 && m_board.states[size_t(band)] != qlBandState::Written) {
            m_board.states[size_t(band)] = qlBandState::Open;
            m_board.holders[size_t(band)] = nullptr;
        }
        band = -1;
    }
    m_board.changed.notify_all();
}

// Sinks are reclaimed lazily: a band found Written gives up its holder entry and its sink here.
int qlBandHelper::FreeSink()
{
    for (int i = 0; i < kSinks; ++i) {
        if (m_ready[i] >= 0 && m_board.states[size_t(m_ready[i])] == qlBandState::Written) {
            m_board.holders[size_t(m_ready[i])] = nullptr;
            m_ready[i] = -1;
        }
        if (m_ready[i] < 0)
            return i;
    }
    return -1;
}

bool qlBandHelper::AllWritten()
{
    for (const int32_t band : m_ready)
        if (band >= 0 && m_board.states[size_t(band)] != qlBandState::Written)
            return false;
    return true;
}

void qlBandHelper::Develop()
{
    // Owned by this call, so the lines are released before Run waits for the writer.
    const std::unique_ptr<qlBandLines> lines = m_road.Make();
    if (!lines)
        return;
    qlBandLines& output = *lines;
    int32_t wanted = m_first;
    for (;;) {
        int sink = -1;
        {
            std::unique_lock<std::mutex> lock(m_board.mutex);
            m_board.changed.wait(lock, [&] { return m_board.stop || (sink = FreeSink()) >= 0; });
            // With band 4 just made, wanted is 5; if 5 is not open, the first open band from the
            // writer's onward is taken instead.
            if (m_board.stop || (m_developing = m_board.TakeFrom(wanted)) < 0)
                return;
        }
        qlBandSink& into = m_sinks[sink];
        into.Clear();
        const qlBand band = m_plan.At(m_developing);
        for (int32_t line = band.first; line <= band.last; ++line) {
            // Returning in mid-band leaves m_developing set, which is how Run knows which band to
            // reopen.
            if (m_board.stop)
                return;
            if (qlAdvanceToLine(output, line, m_top, m_settle) || output.WriteLine(into.Stream()))
                return;
        }
        std::lock_guard<std::mutex> lock(m_board.mutex);
        const size_t made = size_t(m_developing);
        // Ready is set only after the last line is kept, so the writer never meets a partly filled
        // sink.
        m_board.states[made] = qlBandState::Ready;
        m_board.holders[made] = &into;
        m_ready[sink] = m_developing;
        wanted = m_developing + 1;
        m_developing = -1;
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
        // Set under the mutex so that a helper about to wait cannot miss the wake-up.
        m_board.stop = true;
        m_board.changed.notify_all();
    }
    for (std::thread& t : m_threads)
        t.join();
    // Emptying the list makes a second call, such as the destructor's, harmless.
    m_threads.clear();
}
