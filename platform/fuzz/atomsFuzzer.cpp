// QuickTime atom trees, from memory and from a file, and the look-ups over them.
#include "FuzzFile.h"
#include "movie/AtomReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<platform::Atom> atoms;
    std::string reason;
    platform::ParseAtoms(data, size, 0, atoms, reason);
    platform::FindAtom(atoms, "moov/trak/mdia/minf/stbl");
    std::vector<platform::Atom> fromFile;
    platform::ReadAtomTree(fuzz::AsFile(data, size), fromFile, reason);
    platform::FindAll(fromFile, "trak");
    platform::FindAtom(fromFile, "moov/trak", 1);
    return 0;
}
