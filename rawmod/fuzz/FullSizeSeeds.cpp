// Writes the full-size fuzzer's seeds into the folder given: the develop information of the
// full-size file whole, and slices of its coded data at its start, its middle and its end, one of
// them cut short.
#include <cstdio>
#include <string>

#include "ByteWriter.h"
#include "FullSizeFile.h"

namespace {

// A slice of the coded data as an input: the mode byte, the offset, the bytes there.
qltest::Bytes codedSlice(uint8_t mode, size_t offset, size_t length)
{
    const rawfuzz::FullSizeFile& full = rawfuzz::fullSizeFile();
    qltest::Bytes input = {mode, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), uint8_t(offset >> 24)};
    const auto first = full.bytes.begin() + std::ptrdiff_t(full.codedStart + offset);
    input.insert(input.end(), first, first + std::ptrdiff_t(length));
    return input;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_fullsize_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const rawfuzz::FullSizeFile& full = rawfuzz::fullSizeFile();
    qltest::Bytes develop = {rawfuzz::kDevelopInformation};
    develop.insert(develop.end(), full.bytes.begin() + std::ptrdiff_t(full.codedEnd), full.bytes.end());
    const size_t coded = full.codedEnd - full.codedStart, slice = 16384;
    return qltest::WriteBytesFile(folder + "/develop-information", develop) &&
                   qltest::WriteBytesFile(folder + "/coded-start", codedSlice(rawfuzz::kCodedData, 0, slice)) &&
                   qltest::WriteBytesFile(folder + "/coded-middle", codedSlice(rawfuzz::kCodedData, coded / 2, slice)) &&
                   qltest::WriteBytesFile(folder + "/coded-end-cut",
                             codedSlice(rawfuzz::kCodedData | rawfuzz::kCutShort, coded - slice, slice))
               ? 0
               : 1;
}
