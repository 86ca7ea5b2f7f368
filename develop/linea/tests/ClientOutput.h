// A client's output stream: forwards every operation to a stream underneath (memory or file),
// records the progress it is told, and can ask the work to stop once a percentage is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qllStream.h"

namespace devtest {

constexpr qllStatus kCancelled = 1002;

class ClientOutput {
public:
    // stopAt: the percentage from which the progress hook answers kCancelled; -1 never.
    ClientOutput(qllStream* inner, uint16_t progressMode, int stopAt = -1);
    ClientOutput(const ClientOutput&) = delete;
    ClientOutput& operator=(const ClientOutput&) = delete;
    qllStream* get() { return &m_record; }
    const std::vector<uint16_t>& Reports() const { return m_reports; }

private:
    static void Progress(void* context, uint16_t percent, qllStatus* status);

    qllStream m_record{};
    qllStream* m_inner;
    int m_stopAt;
    std::vector<uint16_t> m_reports;
};

// The output of a develop into a file beside the target, renamed over it only on success.
// Returns the develop's status; the target exists afterwards only when it was 0.
// The develop writes into the stream it is given; reports: the progress the client was told.
int32_t DevelopIntoFile(const std::string& target, uint16_t progressMode, int stopAt,
                        const std::function<int32_t(qllStream*)>& develop, std::vector<uint16_t>* reports = nullptr);

}  // namespace devtest
