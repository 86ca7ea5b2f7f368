// The threads that develop bands ahead of the writer, each with lines of its own that the
// develop's road makes for it. Whatever goes wrong in one only retires it: its band goes back
// to the board, for another thread or the writer.
#pragma once

#include <stdint.h>

#include <thread>
#include <vector>

#include "develop/qlBandBoard.h"
#include "develop/qlBandRoad.h"

class qlBandHelper {
public:
    // top: the develop's first line; settle: the road's LinesToSettle.
    qlBandHelper(qlBandRoad& road, const qlBandPlan& plan, int32_t top, int32_t settle, qlBandBoard& board);
    // Develops bands until none is left or the board says stop; never throws.
    void Run();

private:
    void Develop();

    qlBandRoad& m_road;
    qlBandPlan m_plan;
    int32_t m_top;
    int32_t m_settle;
    qlBandBoard& m_board;
    int32_t m_held = -1;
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
