// Row access to the decoded sensor plane for the AWB integration: every call's status is
// checked, a short transfer counts as a failure, and a missing operation is refused.
#pragma once

#include <stdint.h>

#include "qlRawModStatus.h"
#include "qllStream.h"

namespace awbplane {

constexpr int32_t kShortTransfer = QL_RAW_PLANE_REFUSED;  // fewer bytes moved than asked
constexpr int32_t kMissingOperation = QL_RAW_MISSING;

int32_t Open(qllStream* plane, uint16_t mode);
int32_t Close(qllStream* plane);
// The furthest offset from the plane's start that a seek reaches.
constexpr uint64_t kMostSeekableBytes = 0x7FFFFFFF;
// Positions at the first sample of a sensor row.
int32_t SeekRow(qllStream* plane, uint32_t row, uint32_t width);
int32_t Read(qllStream* plane, void* buffer, uint32_t bytes);
int32_t Write(qllStream* plane, const void* buffer, uint32_t bytes);

// Opens on construction, closes once; the first failure is kept.
class Session {
public:
    Session(qllStream* plane, uint16_t mode) : m_plane(plane), m_status(Open(plane, mode)), m_open(m_status == 0) {}
    ~Session() { Finish(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    int32_t status() const { return m_status; }
    // Closes the plane; the result is the first failure of the session or of the close.
    int32_t Finish()
    {
        if (m_open) {
            m_open = false;
            const int32_t s = Close(m_plane);
            if (m_status == 0)
                m_status = s;
        }
        return m_status;
    }
    int32_t Fail(int32_t status)
    {
        if (m_status == 0)
            m_status = status;
        return m_status;
    }

private:
    qllStream* m_plane;
    int32_t m_status;
    bool m_open;
};

}  // namespace awbplane
