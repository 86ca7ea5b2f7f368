// Writes the EC131_129 fuzzer's seeds into the folder given: the develop information of the kit's
// EC131 file whole, and a slice of its coded data.
#include <cstdio>
#include <string>

#include "ByteWriter.h"
#include "FullSizeFile.h"
#include "qlP04Profile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_p04_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const rawfuzz::FullSizeFile full = rawfuzz::fullSizeFileOf(*rawtest::p04Profile(p04::kEC131));
    qltest::Bytes develop = {rawfuzz::kDevelopInformation};
    develop.insert(develop.end(), full.bytes.begin() + std::ptrdiff_t(full.codedEnd), full.bytes.end());
    qltest::Bytes coded = {rawfuzz::kCodedData, 0, 0, 0, 0};
    const auto first = full.bytes.begin() + std::ptrdiff_t(full.codedStart);
    coded.insert(coded.end(), first, first + 16384);
    return qltest::WriteBytesFile(folder + "/develop-information", develop) &&
                   qltest::WriteBytesFile(folder + "/coded-start", coded)
               ? 0
               : 1;
}
