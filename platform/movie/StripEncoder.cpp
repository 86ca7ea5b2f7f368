/*
 * Runs numbered jobs on several threads and lets the caller collect the results by index. Each
 * thread claims the next index under the mutex, makes the strip, stores the result and signals;
 * take() sleeps until its strip is done.
 */
#include "movie/StripEncoder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include "threads/LinePool.h"

namespace platform {

// Owned jointly by the encoder and its threads, so it outlives the encoder if they are detached.
// The mutex guards `next`, `stopping` and the strips' contents.
struct StripEncoder::State {
    struct Strip {
        bool done = false;
        ImageStatus status = ImageStatus::Ok();
        std::vector<uint8_t> bytes;
    };
    MakeStrip make;
    std::vector<Strip> strips;
    std::mutex mutex;
    std::condition_variable ready;
    int next = 0;
    bool stopping = false;
};

void StripEncoder::work(const std::shared_ptr<State>& state)
{
    for (;;) {
        int index;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->stopping || state->next >= int(state->strips.size()))
                return;
            index = state->next++;
        }
        // Made without the lock, so that strips are compressed in parallel and take() is not held
        // up.
        std::vector<uint8_t> bytes;
        ImageStatus status = ImageStatus::Ok();
        try {
            // An exception leaving a thread would end the process, so running out of memory
            // becomes this strip's status.
            status = state->make(index, bytes);
        } catch (const std::bad_alloc&) {
            status = ImageStatus::Fail(ImageCode::TooLarge, "no memory for a strip of the movie");
        }
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto& strip = state->strips[size_t(index)];
            strip.status = status;
            strip.bytes = std::move(bytes);
            strip.done = true;
        }
        state->ready.notify_all();
    }
}

StripEncoder::StripEncoder(int count, MakeStrip make) : m_state(std::make_shared<State>())
{
    m_state->make = std::move(make);
    // Sized before any thread starts and not resized after, so references to strips stay valid.
    m_state->strips.resize(size_t(std::max(0, count)));
    // As many threads as every other parallel stage of the process takes.
    const unsigned threads = std::min(unsigned(LinePool::ThreadCount()), unsigned(m_state->strips.size()));
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back(work, m_state);
}

StripEncoder::~StripEncoder()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
    }
    for (std::thread& thread : m_threads) {
        if (m_abandoned)
            thread.detach();
        else
            thread.join();
    }
}

ImageStatus StripEncoder::take(int index, std::vector<uint8_t>& out)
{
    State& state = *m_state;
    if (index < 0 || index >= int(state.strips.size()))
        return ImageStatus::Fail(ImageCode::Unsupported, "no such strip of the movie");
    std::unique_lock<std::mutex> lock(state.mutex);
    auto& strip = state.strips[size_t(index)];
    state.ready.wait(lock, [&] { return strip.done; });
    // A second take() of the same strip returns the same status with no bytes.
    out = std::move(strip.bytes);
    strip.bytes = {};
    return strip.status;
}

}  // namespace platform
