// QT atom containers: the tree-shaped records of QuickTime VR (the VR world, the node
// information, the panorama sample). Each atom has a type, an ID that tells apart
// siblings of one type, and either data or children. Serialized, a container is a
// 12-byte header (10 reserved bytes, a 16-bit lock count) and a root atom 'sean' of
// ID 1 whose children are the container's atoms; each atom's header is 20 bytes: size,
// type, ID, 16 reserved bits, the 16-bit count of children, 32 reserved bits.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace platform {

struct QtAtom {
    std::string type;
    uint32_t id = 0;
    std::vector<uint8_t> data;          // leaf atoms only
    std::list<QtAtom> children;  // a list, so that atoms handed out stay where they are

    // The child of that type at position `index` among its type (from 1), or null.
    const QtAtom* Child(const std::string& childType, int index = 1) const;
    int CountOf(const std::string& childType) const;
};

class QtAtomContainer {
public:
    QtAtomContainer() { m_root.type = "sean"; m_root.id = 1; }

    // Inserts a child under `parent` (the root when null). An id of 0 takes the lowest
    // id not yet used by a sibling of that type; index 0 appends, index n puts it at the
    // n-th place among its siblings of the same type. Returns the new atom.
    QtAtom* Insert(QtAtom* parent, const std::string& type, uint32_t id, int index,
                   std::vector<uint8_t> data = {});
    QtAtom& root() { return m_root; }
    const QtAtom& root() const { return m_root; }

    std::vector<uint8_t> Serialize() const;
    // False for data that is not a sound container (sizes and counts that do not add
    // up, a header or atom cut short).
    static bool Parse(const uint8_t* data, size_t size, QtAtomContainer& out);

private:
    QtAtom m_root;
};

}  // namespace platform
