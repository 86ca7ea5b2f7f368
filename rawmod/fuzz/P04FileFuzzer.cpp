// The EC131_129 module on its kit's EC131 file, whose develop information (the develop table,
// the AWB block, the white sample and the shot values) and coded sensor data are mutated
// separately (FullSizeFile.h says how an input becomes a file): an accepted file's develop table
// is checked and its white balance evaluated under the auto setting, a preset, the flash preset,
// the white sample, the further preset and a click, each developing its values only. Every step
// must answer with a status, touch nothing outside its buffers and give back all the memory it
// took.
#include <cstddef>
#include <cstdint>

#include "FullSizeFile.h"
#include "qlP04Profile.h"
#include "support/CompactCallerBlock.h"

using namespace rawtest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<TestProfile> profile = p04Profile(p04::kEC131);
    static const rawfuzz::FullSizeFile full = rawfuzz::fullSizeFileOf(*profile);
    const qltest::Bytes bytes = rawfuzz::fileOfInput(full, data, size);
    BytesStream file(bytes);
    qlcRawInfo* raw = nullptr;
    if (qlCreateRawObject(profile->profile, &readInfoWithLinkedParse, file.stream, &raw) != 0)
        return 0;
    // The develop library's block, as the module's export takes it: values given, the setting,
    // a click at column 1000, row 700.
    for (const int16_t setting : {0, 2, 5, 6, 14, -1}) {
        CompactCallerBlock caller;
        caller.u16(2, 1);
        caller.u16(42, uint16_t(setting));
        caller.u32(46, 1000);
        caller.u16(50, 700);
        qlDevelopRawObject(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, caller.params(), nullptr);
    }
    qlDisposeRawObject(raw);
    return 0;
}
