// The 14-byte file header in front of the DIB block in a BMP file, read and written by the
// shared floor's BMP headers (its 32-bit fields sit at unaligned offsets).
#pragma once

#include "bytes/qlBmpHeader.h"
#include "bytes/qlByteOrder.h"

namespace platform {

using BmpFileHeader = qlBmpFileHeader;

}  // namespace platform
