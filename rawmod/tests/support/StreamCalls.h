// What a develop did on its output stream, as a client sees it: its status, the bytes and sizes
// of its writes, its progress reports, its opens and closes. A develop on several threads must
// make the calls it makes on one, wherever its bands' seams fall.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/CaptureStream.h"
#include "support/WholeDevelop.h"

namespace rawtest {

// What a whole develop wrote, and the other calls it made.
struct StreamCalls : WholeDevelop {
    std::vector<uint16_t> reports;
    int opens = 0;
    int closes = 0;

    // Takes what out recorded.
    void Take(CaptureStream& out);
};

// Expects many (a develop on several threads) to have made one's calls.
void expectSameCalls(const StreamCalls& one, const StreamCalls& many, const std::string& what);

}  // namespace rawtest
