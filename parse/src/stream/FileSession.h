// The open and close of a client's file around an export: the open hook with mode 1 when there is
// one, and a close whose status counts only when the export itself succeeded.
#pragma once

#include <cstdint>

#include "qllStream.h"

class qlFileSession {
public:
    explicit qlFileSession(qllStream* file) : file_(file) {}
    int32_t open()
    {
        if (!file_->open)
            return 0;
        qllStatus status = 0;
        file_->open(file_->context, 1, &status);
        return status;
    }
    int32_t close(int32_t result)
    {
        if (!file_->close)
            return result;
        qllStatus status = 0;
        file_->close(file_->context, &status);
        return result != 0 ? result : status;
    }

private:
    qllStream* file_;
};
