/*
 * Turns a tree of typed, numbered atoms into one block of bytes and back. Serialize and Parse deal
 * with the 12-byte container header, then hand the root to the recursive Write and Read. In the
 * bytes an atom is either a leaf with data or a parent with children, told apart by its child
 * count alone.
 */
#include "movie/QtAtomContainer.h"

#include <algorithm>

#include "bytes/ByteBuffer.h"

namespace platform {

namespace {

constexpr size_t kContainerHeader = 12;
constexpr size_t kAtomHeader = 20;

void Write(ByteWriter& w, const QtAtom& atom)
{
    size_t at = w.size();
    // The size covers the whole subtree, so a zero holds its place until the children are written;
    // a leaf with 4 data bytes gets 24.
    w.BE32(0);
    w.Code(atom.type.c_str());
    w.BE32(atom.id);
    w.BE16(0);
    w.BE16(uint32_t(atom.children.size()));
    w.BE32(0);
    if (atom.children.empty())
        w.Append(atom.data);
    for (const QtAtom& child : atom.children)
        Write(w, child);
    w.PatchBE32(at, uint32_t(w.size() - at));
}

// `end` is where the enclosing atom stops, so no child can claim bytes beyond its parent.
bool Read(ByteReader& in, size_t end, QtAtom& atom, int depth)
{
    size_t start = in.position();
    uint32_t size = in.BE32();
    atom.type = in.Code();
    atom.id = in.BE32();
    in.Skip(2);
    unsigned children = in.BE16();
    in.Skip(4);
    // A depth bound keeps a container that nests itself from exhausting the stack.
    if (!in.ok() || size < kAtomHeader || size > end - start || depth > 64)
        return false;
    size_t atomEnd = start + size;
    // What is left after the 20-byte header is the leaf's data, empty when the size is exactly 20.
    if (children == 0) {
        atom.data.assign(in.here(), in.here() + (atomEnd - in.position()));
        return in.Seek(atomEnd);
    }
    for (unsigned i = 0; i < children; ++i)
        if (!Read(in, atomEnd, atom.children.emplace_back(), depth + 1))
            return false;
    // The children must fill their parent exactly; a gap after the last one fails the parse.
    return in.position() == atomEnd;
}

}  // namespace

const QtAtom* QtAtom::Child(const std::string& childType, int index) const
{
    int seen = 0;
    for (const QtAtom& child : children)
        if (child.type == childType && ++seen == index)
            return &child;
    return nullptr;
}

int QtAtom::CountOf(const std::string& childType) const
{
    return int(std::count_if(children.begin(), children.end(),
                             [&](const QtAtom& c) { return c.type == childType; }));
}

QtAtom* QtAtomContainer::Insert(QtAtom* parent, const std::string& type, uint32_t id, int index,
                                std::vector<uint8_t> data)
{
    QtAtom& into = parent ? *parent : m_root;
    // With ids 1, 2 and 4 taken for this type, the new atom gets 3. A nonzero id is used as given,
    // without a check for duplicates.
    if (id == 0) {
        id = 1;
        while (std::any_of(into.children.begin(), into.children.end(),
                           [&](const QtAtom& c) { return c.type == type && c.id == id; }))
            ++id;
    }
    QtAtom atom;
    atom.type = type;
    atom.id = id;
    atom.data = std::move(data);
    // An index past the last sibling of the type also appends, after children of every type.
    auto where = into.children.end();
    if (index > 0) {
        int seen = 0;
        for (auto it = into.children.begin(); it != into.children.end(); ++it)
            if (it->type == type && ++seen == index) {
                where = it;
                break;
            }
    }
    return &*into.children.insert(where, std::move(atom));
}

std::vector<uint8_t> QtAtomContainer::Serialize() const
{
    ByteWriter w;
    w.Zeros(10);
    w.BE16(0);
    Write(w, m_root);
    return std::move(w.bytes());
}

bool QtAtomContainer::Parse(const uint8_t* data, size_t size, QtAtomContainer& out)
{
    ByteReader in(data, size);
    if (!in.Skip(kContainerHeader))
        return false;
    // Earlier contents of `out` go first, and a failed read leaves a partial tree in it.
    out.m_root = QtAtom();
    return Read(in, size, out.m_root, 0) && in.position() == size;
}

}  // namespace platform
