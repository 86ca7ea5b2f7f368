// The memory streams and progress stages one writer makes, released together on every path.
#pragma once

#include <cstdint>
#include <vector>

#include "DevStage.h"
#include "streams/qlStreams.h"

namespace devlibb {

struct OwnedStreams {
    std::vector<qllStream*> memory;
    std::vector<qllStream*> progress;

    OwnedStreams() = default;
    OwnedStreams(const OwnedStreams&) = delete;
    OwnedStreams& operator=(const OwnedStreams&) = delete;
    // Progress stages go first, the last made first, as each may still report to the one before.
    ~OwnedStreams()
    {
        for (auto it = progress.rbegin(); it != progress.rend(); ++it)
            devlib::qlDevDisposeProgressStage(*it);
        for (qllStream* m : memory)
            qlDisposeMemStream(m, 1);
    }
    // Takes a memory stream made elsewhere; null passes through.
    qllStream* Keep(qllStream* m)
    {
        if (m != nullptr)
            memory.push_back(m);
        return m;
    }
    qllStream* Grow(uint32_t capacity, uint16_t mode, const char* name)
    {
        return Keep(qlCreateGrowMemStream(capacity, mode, nullptr, name));
    }
    qllStream* Progress(qllStream* parent, qllStream* target, int32_t step)
    {
        int32_t status = 0;
        qllStream* s = devlib::qlDevCreateProgressStage(parent, target, step, &status);
        if (s != nullptr)
            progress.push_back(s);
        return s;
    }
};

}  // namespace devlibb
