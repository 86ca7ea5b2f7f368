// The strips of a tile movie compressed on several threads and handed back in their order, so
// that a slow compressor (Cinepak takes a second or more a strip) costs a fraction of its time,
// and a cancelled movie need not wait for the strips in hand.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "image/ImageStatus.h"

namespace platform {

class StripEncoder {
public:
    // Makes strip `index` (0-based) into `out`; called on the encoder's threads, each strip
    // once. It must own (or share) whatever it reads: after abandon() it may still run while
    // its caller is gone.
    using MakeStrip = std::function<ImageStatus(int index, std::vector<uint8_t>& out)>;

    StripEncoder(int count, MakeStrip make);
    // No strip is begun any more; the threads finish the ones they hold, waited for unless
    // abandoned.
    ~StripEncoder();
    StripEncoder(const StripEncoder&) = delete;
    StripEncoder& operator=(const StripEncoder&) = delete;

    // Waits for strip `index`, hands over its bytes and frees them here.
    ImageStatus take(int index, std::vector<uint8_t>& out);
    // The strips are not wanted any more: the ones in hand end on their own, unwaited for.
    void abandon() { m_abandoned = true; }

private:
    struct State;
    // One thread's share: strips taken in turn until there are none or none are wanted.
    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads;
    bool m_abandoned = false;
};

}  // namespace platform
