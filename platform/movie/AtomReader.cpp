/*
 * Builds a tree of atoms from a file and searches it. ReadAtomTree walks the top-level headers on
 * disk and reads only the payloads of containers into memory, where Parse goes through them
 * recursively. Other atoms are kept as type, offset and size, so their data can be fetched later.
 * The finders return pointers into the tree, which hold only while its vectors are left unchanged.
 */
#include "movie/AtomReader.h"

#include <cstdio>
#include <cstring>

#include "bytes/ByteBuffer.h"

namespace platform {

namespace {

// The atoms whose payload is nothing but further atoms.
constexpr const char* kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "dinf",
                                       "edts", "udta", "tref", "gmhd"};

bool IsContainer(const std::string& type)
{
    for (const char* c : kContainers)
        if (type == c)
            return true;
    return false;
}

// Appends the atoms of one level and calls itself for each container. `base` is the file offset of
// data[0], which makes every Atom::offset count from the start of the file. On failure the atoms
// already appended stay in the list.
bool Parse(const uint8_t* data, size_t size, uint64_t base, std::vector<Atom>& atoms,
           std::string& reason, int depth)
{
    // Bounds the recursion on damaged data; depth starts at 0, so 17 levels pass.
    if (depth > 16) {
        reason = "atoms nest too deeply";
        return false;
    }
    ByteReader in(data, size);
    while (in.remaining() > 0) {
        // A user-data list may end in four zero bytes instead of an atom.
        if (in.remaining() < 8) {
            const uint8_t* rest = in.here();
            for (size_t i = 0; i < in.remaining(); ++i)
                if (rest[i] != 0) {
                    reason = "stray bytes after the last atom";
                    return false;
                }
            break;
        }
        Atom atom;
        atom.offset = base + in.position();
        uint64_t atomSize = in.BE32();
        atom.type = in.Code();
        // A size of 1 means that the real size follows the type as 64 bits, which makes the header
        // 16 bytes long.
        if (atomSize == 1) {
            atomSize = uint64_t(in.BE32()) << 32;
            atomSize |= in.BE32();
            atom.headerSize = 16;
        } else if (atomSize == 0) {
            // The 8 header bytes are already consumed but belong to the size: with 100 bytes
            // remaining the atom is 108 long.
            atomSize = in.remaining() + 8;  // to the end of the enclosing data
        }
        // The size is compared with the header before the subtraction, which would otherwise wrap
        // round for sizes such as 2 to 7.
        if (!in.ok() || atomSize < atom.headerSize || atomSize - atom.headerSize > in.remaining()) {
            reason = "atom '" + atom.type + "' is larger than what holds it";
            return false;
        }
        atom.size = atomSize;
        size_t payload = size_t(atomSize - atom.headerSize);
        // Children are parsed before the skip, while the reader still stands at the payload. For a
        // container at offset 0 with an 8-byte header they get base 8.
        if (IsContainer(atom.type) &&
            !Parse(in.here(), payload, base + in.position(), atom.children, reason, depth + 1))
            return false;
        in.Skip(payload);
        atoms.push_back(std::move(atom));
    }
    return true;
}

}  // namespace

bool ParseAtoms(const uint8_t* data, size_t size, uint64_t base, std::vector<Atom>& atoms,
                std::string& reason)
{
    return Parse(data, size, base, atoms, reason, 0);
}

// Succeeds only if the top-level atoms cover the file exactly to its last byte. After a failure
// `atoms` may hold part of the tree.
bool ReadAtomTree(const std::string& path, std::vector<Atom>& atoms, std::string& reason)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = "cannot be opened";
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const uint64_t fileSize = uint64_t(std::ftell(file));
    uint64_t at = 0;
    bool ok = true;
    while (ok && at + 8 <= fileSize) {
        uint8_t head[16];
        std::fseek(file, long(at), SEEK_SET);
        // Sixteen bytes cover the extended header too. Near the end of the file fewer may arrive,
        // so the reader is given the count actually read.
        size_t got = std::fread(head, 1, 16, file);
        ByteReader in(head, got);
        Atom atom;
        atom.offset = at;
        uint64_t size = in.BE32();
        atom.type = in.Code();
        if (size == 1) {
            size = uint64_t(in.BE32()) << 32;
            size |= in.BE32();
            atom.headerSize = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        // Accepting no size below the header's also ensures that `at` moves forward on every pass.
        if (!in.ok() || size < atom.headerSize || size > fileSize - at) {
            reason = "atom '" + atom.type + "' runs past the end of the file";
            ok = false;
            break;
        }
        atom.size = size;
        if (IsContainer(atom.type)) {
            // Only the movie's description is read in; the media data stays on disk.
            if (size > (uint64_t(256) << 20)) {
                reason = "the movie atom is too large";
                ok = false;
                break;
            }
            std::vector<uint8_t> payload(size_t(atom.payloadSize()));
            std::fseek(file, long(atom.payloadOffset()), SEEK_SET);
            ok = std::fread(payload.data(), 1, payload.size(), file) == payload.size() &&
                 ParseAtoms(payload.data(), payload.size(), atom.payloadOffset(), atom.children, reason);
        }
        atoms.push_back(std::move(atom));
        at += size;
    }
    std::fclose(file);
    // Here 1 to 7 bytes are left over, too few for a header.
    if (ok && at != fileSize && reason.empty())
        reason = "the file ends inside an atom header";
    return ok && at == fileSize;
}

// Goes depth first and tries the next atom of the same type when one lacks the rest of the path.
// `index` counts within a single parent: "moov/trak" with 1 gives the second track, but
// "moov/trak/mdia" with 1 needs one track holding two mdia atoms.
const Atom* FindAtom(const std::vector<Atom>& atoms, const std::string& path, int index)
{
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    int seen = 0;
    for (const Atom& atom : atoms) {
        if (atom.type != head)
            continue;
        if (slash == std::string::npos) {
            if (seen++ == index)
                return &atom;
            continue;
        }
        if (const Atom* found = FindAtom(atom.children, path.substr(slash + 1), index))
            return found;
    }
    return nullptr;
}

// Looks at the given level only and keeps file order; for atoms further down, pass the children of
// their parent.
std::vector<const Atom*> FindAll(const std::vector<Atom>& atoms, const std::string& type)
{
    std::vector<const Atom*> found;
    for (const Atom& atom : atoms)
        if (atom.type == type)
            found.push_back(&atom);
    return found;
}

}  // namespace platform
