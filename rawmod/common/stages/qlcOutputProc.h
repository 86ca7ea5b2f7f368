// The stage a develop pulls its lines from: after each pull its current line is the output
// line, and it writes that line into the develop's stream itself (packing, sample size).
#pragma once

#include "qllStream.h"
#include "stages/qlcImgProc.h"

class qlcOutputProc : public qlcImgProc {
public:
    using qlcImgProc::qlcImgProc;
    // Writes the current line with one call of the stream's write operation; its status.
    virtual int32_t WriteLine(qllStream* stream) = 0;
};
