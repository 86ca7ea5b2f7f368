// The parse library's side of the fuzz target, in a unit of its own: it sees the parse library's
// declarations of the records, the builders see the image handling library's, and both describe
// the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace ptfuzz {

struct ParsedFile {
    // The five records in the parse library's order and layout.
    uint8_t view[48];
    uint8_t fullView[80];
    uint8_t movie[54];
    uint8_t picture[72];
    uint8_t shooting[20];
    std::vector<uint8_t> second;  // the second and third property streams
    std::vector<uint8_t> third;
};

void parseFile(const std::vector<uint8_t>& data, ParsedFile& out);

}  // namespace ptfuzz
