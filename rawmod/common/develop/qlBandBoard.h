// The bands of a develop on several threads, and the board through which the threads share
// them out: which band each develops, which are ready for the writer, where the writer stands.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

// The fewest lines of a band: enough to pay for a band's start.
constexpr int32_t kBandLines = 64;
// A band's start makes again the lines above it that its stages' windows reach, whatever the
// band's length, and makes them from data no cache holds yet (a start costs the processor time
// of some 35 lines), so a tall image is cut into longer bands, about two for each thread (enough
// for the threads to share them out evenly), of at most this many lines, so that the bands held
// ahead of the writer stay a small part of the image.
constexpr int32_t kMostBandLines = 256;
constexpr int32_t kBandsPerThread = 2;

// The lines of each band of a develop of lines output lines on threads threads.
inline int32_t qlBandLinesFor(int32_t lines, int32_t threads)
{
    const int32_t bands = std::max(threads, int32_t(1)) * kBandsPerThread;
    return std::clamp((lines + bands - 1) / bands, kBandLines, kMostBandLines);
}

class qlBandSink;

struct qlBand {
    int32_t first;
    int32_t last;
};

class qlBandPlan {
public:
    // lines: the lines of each band but the last, which may be shorter.
    qlBandPlan(int32_t top, int32_t bottom, int32_t lines) : m_top(top), m_bottom(bottom), m_lines(lines) {}
    int32_t Count() const { return (m_bottom - m_top) / m_lines + 1; }
    int32_t Lines() const { return m_lines; }
    qlBand At(int32_t k) const
    {
        const int32_t first = m_top + k * m_lines;
        return {first, std::min(first + m_lines - 1, m_bottom)};
    }

private:
    int32_t m_top;
    int32_t m_bottom;
    int32_t m_lines;
};

// Reserved: kept for the writer, which develops it itself.
enum class qlBandState : uint8_t { Open, Reserved, Taken, Ready, Written };

// Who develops which band, and where the writer stands; every field under the mutex but stop,
// which the threads also read between lines.
struct qlBandBoard {
    explicit qlBandBoard(int32_t count) : states(size_t(count), qlBandState::Open), holders(size_t(count), nullptr) {}

    // The first open band at or after the writer's, or -1.
    int32_t Take() { return TakeFrom(next); }
    // The band from, when it is open, else as Take: a thread that has just made the band before
    // it goes straight on into it, its lines already where they would be on one thread, instead
    // of starting a band afresh elsewhere.
    int32_t TakeFrom(int32_t from)
    {
        if (from >= next && size_t(from) < states.size() && states[size_t(from)] == qlBandState::Open) {
            states[size_t(from)] = qlBandState::Taken;
            return from;
        }
        for (size_t k = size_t(next); k < states.size(); ++k)
            if (states[k] == qlBandState::Open) {
                states[k] = qlBandState::Taken;
                return int32_t(k);
            }
        return -1;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<qlBandState> states;
    std::vector<const qlBandSink*> holders;
    int32_t next = 0;
    std::atomic<bool> stop{false};
};
