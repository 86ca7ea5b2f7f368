// Reading the atom tree of a QuickTime file: every atom's type, place and size, with
// the children of the container atoms a movie is built of. Sizes are checked against
// their parents, so a damaged file gives an error and never a read outside the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Atom {
    std::string type;
    uint64_t offset = 0;      // of the size field, from the start of the file
    uint64_t size = 0;        // header included
    uint32_t headerSize = 8;  // 16 with an extended size
    std::vector<Atom> children;

    uint64_t payloadOffset() const { return offset + headerSize; }
    uint64_t payloadSize() const { return size - headerSize; }
};

// Parses atoms in data[0, size), whose first byte lies at `base` in the file.
bool ParseAtoms(const uint8_t* data, size_t size, uint64_t base, std::vector<Atom>& atoms,
                std::string& reason);
// The top-level atoms of a file, the movie atom opened.
bool ReadAtomTree(const std::string& path, std::vector<Atom>& atoms, std::string& reason);

// The atom at a path of types such as "moov/trak/mdia"; `index` picks among atoms of
// the last type (from 0). Null when absent.
const Atom* FindAtom(const std::vector<Atom>& atoms, const std::string& path, int index = 0);
std::vector<const Atom*> FindAll(const std::vector<Atom>& atoms, const std::string& type);

}  // namespace platform
