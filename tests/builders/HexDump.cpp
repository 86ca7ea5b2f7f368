/*
 * Formats bytes as rows of sixteen, with offset, hex and printable ASCII, and ends with a count of
 * what maxBytes cut off.
 */
#include "HexDump.h"

#include <cstdio>

namespace qltest {

std::string hexDump(const Bytes& data, size_t maxBytes)
{
    std::string out;
    const size_t shown = std::min(data.size(), maxBytes);
    char line[96];
    for (size_t row = 0; row < shown; row += 16) {
        int n = std::snprintf(line, sizeof line, "%08zx ", row);
        std::string ascii;
        for (size_t i = row; i < row + 16; ++i) {
            if (i < shown) {
                n += std::snprintf(line + n, sizeof line - n, " %02x", data[i]);
                ascii += (data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '.';
            } else {
                // Three spaces stand in for a missing byte, which keeps the ASCII column aligned
                // in a short last row.
                n += std::snprintf(line + n, sizeof line - n, "   ");
            }
            if (i == row + 7)
                n += std::snprintf(line + n, sizeof line - n, " ");
        }
        out += line;
        out += "  |" + ascii + "|\n";
    }
    if (shown < data.size())
        out += "... (" + std::to_string(data.size() - shown) + " more bytes)\n";
    return out;
}

}  // namespace qltest
