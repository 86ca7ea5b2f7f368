// The threads that develop bands ahead of the writer, each with lines of its own that the
// develop's road makes for it. Whatever goes wrong in one only retires it: its band goes back
// to the board, for another thread or the writer.
#pragma once

#include <stdint.h>

#include <thread>
#include <vector>

#include "develop/qlBandBoard.h"
#include "develop/qlBandRoad.h"
#include "develop/qlBandSink.h"

class qlBandHelper {
public:
    // A helper holds this many developed bands for the writer before it waits for one to be
    // written: it goes on from one band into the next while the writer is still behind.
    static constexpr int kSinks = 2;

    // top: the develop's first line; settle: the road's LinesToSettle; first: the band it
    // starts with when that is still open (the helpers start spread over the image, so that
    // each goes on into the bands after its first).
    qlBandHelper(qlBandRoad& road, const qlBandPlan& plan, int32_t top, int32_t settle, qlBandBoard& board,
                 int32_t first = -1);
    // Develops bands until none is left or the board says stop; never throws.
    void Run();

private:
    void Develop();
    // Under the board's lock: a sink whose band is not waiting to be written, or -1.
    int FreeSink();
    // Under the board's lock: whether no band this helper developed still waits to be written.
    bool AllWritten();

    qlBandRoad& m_road;
    qlBandPlan m_plan;
    int32_t m_top;
    int32_t m_settle;
    qlBandBoard& m_board;
    int32_t m_first;
    qlBandSink m_sinks[kSinks];  // outlive Develop: the writer may still be writing from one
    int32_t m_developing = -1;     // the band being made
    int32_t m_ready[kSinks] = {-1, -1};  // the band each sink holds for the writer
};

// Stops the helpers and waits for them, however the writer leaves.
class qlHelperThreads {
public:
    explicit qlHelperThreads(qlBandBoard& board) : m_board(board) {}
    ~qlHelperThreads() { StopAndJoin(); }
    qlHelperThreads(const qlHelperThreads&) = delete;
    qlHelperThreads& operator=(const qlHelperThreads&) = delete;

    // A thread that cannot be had is left out: fewer threads develop the same lines.
    void Start(qlBandHelper& helper);
    bool Running() const { return !m_threads.empty(); }
    // Every band a helper held, developed or not, is open again afterwards.
    void StopAndJoin();

private:
    qlBandBoard& m_board;
    std::vector<std::thread> m_threads;
};
