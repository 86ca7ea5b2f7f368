// Classic 16-bytes-a-line hex dump with an ASCII column, for looking at fixtures.
#pragma once

#include <string>

#include "ByteWriter.h"

namespace qltest {

std::string hexDump(const Bytes& data, size_t maxBytes = SIZE_MAX);

}  // namespace qltest
