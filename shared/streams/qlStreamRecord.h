// Making and unmaking the records of the streams of these helpers.
#pragma once

#include "qllStream.h"

namespace ql {

struct StreamOps {
    qllOpenProc open;
    qllCloseProc close;
    qllReadProc read;
    qllWriteProc write;
    qllSeekProc seek;
    qllTellProc tell;
};

// Sets a record's six operations and its progress function.
void setStreamOps(qllStream* record, const StreamOps& ops, qllProgressProc progress);

// A record with the context, the two bytes 0 and 2, the caller's progress mode and function.
qllStream* newStreamRecord(void* context, const StreamOps& ops, uint16_t progressMode,
                           qllProgressProc progress);

// Every operation sets its status; a consumer that passes no status word still gets a safe call.
class StatusOut {
public:
    explicit StatusOut(qllStatus* status) : m_status(status != nullptr ? status : &m_ignored) { *m_status = 0; }
    StatusOut& operator=(qllStatus value)
    {
        *m_status = value;
        return *this;
    }
    qllStatus value() const { return *m_status; }

private:
    qllStatus m_ignored = 0;
    qllStatus* m_status;
};

// A read or write without a length, or with bytes but no buffer, is refused with status 98 and
// a length of 0; true when it was refused.
bool rejectTransfer(const void* buffer, uint32_t* length, StatusOut& out);

}  // namespace ql
