// The loop under every whole transfer: a stream's hook may move fewer bytes than asked, so the
// rest is asked for again until every byte has gone. Stream kinds differ in their hooks and
// status words, so the caller's move step makes one hook call; this loop owns the counting.
#pragma once

#include <cstdint>

enum class qlTransferEnd {
    kDone,     // every byte moved
    kFailed,   // the move step said its hook failed
    kStalled   // the hook moved nothing, or claimed more than was asked
};

// move(offset, &asked) moves up to asked bytes from offset on, sets asked to what moved and
// answers false when its hook failed. done (when given) ends as the bytes that moved.
template <class Move>
qlTransferEnd qlTransferLoop(uint32_t length, Move&& move, uint32_t* done = nullptr)
{
    uint32_t moved = 0;
    qlTransferEnd end = qlTransferEnd::kDone;
    while (moved < length) {
        uint32_t asked = length - moved;
        if (!move(moved, &asked)) {
            end = qlTransferEnd::kFailed;
            break;
        }
        if (asked == 0 || asked > length - moved) {
            end = qlTransferEnd::kStalled;
            break;
        }
        moved += asked;
    }
    if (done != nullptr)
        *done = moved;
    return end;
}
