// The heap of a developed image: the source file's heap with its image format and image
// information rewritten for the developed size.
#include <cstring>

#include "bundle/BundleExport.h"
#include "heap/HeapContainer.h"
#include "qlParse.h"
#include "stream/Status.h"

// The caller owns the heap left in out on success: either the source heap itself or the merged
// one.
PANOQUILT_EXPORT int32_t qlParseGetHeapObjectDeveloped(qllStream* file, qlBaseFullViewProperties* developed, void*,
                                                       void*, qlPropHeapObject* out)
{
    if (!file || !developed || !out)
        return qlstatus::kExportBadArgument;
    qlPropHeapObject source{};
    uint8_t kind = 0;
    if (const int32_t s = qlParseGetPropHeapObject(file, &kind, &source, nullptr, nullptr, nullptr))
        return s;
    uint32_t format[2] = {}, info[7] = {};
    qlHeapRequest read[] = {{0x1803, 0, format, sizeof format}, {0x1810, 0, info, sizeof info}, {0, 0, nullptr, 0}};
    if (const int32_t s = qlParseHeapObject(source, read)) {
        qlParseFreeHeapObject(source);
        return s;
    }
    if (kind == 0) {
        qlParseFreeHeapObject(source);
        return qlstatus::kExportBadFormat;
    }
    // Without complete 8-byte and 28-byte records there is nothing to rewrite, so the source is
    // handed over as it is and must not be freed here.
    if (!read[0].found || !read[1].found || read[0].size < sizeof format || read[1].size < sizeof info) {
        *out = source;
        return 0;
    }
    uint32_t newInfo[7];
    float aspect = developed->storedAspectRatio;
    newInfo[0] = developed->storedWidth;
    newInfo[1] = developed->storedHeight;
    // The float's bits travel unchanged in a 32-bit word, because the record is an array of such
    // words.
    std::memcpy(&newInfo[2], &aspect, 4);
    newInfo[3] = info[3];
    newInfo[4] = info[4];
    newInfo[5] = info[5];
    // Only bits 8 to 15 are cleared: 0x00012308 becomes 0x00010008.
    newInfo[6] = info[6] & ~0xFF00u;
    const uint32_t c = format[0] & 0xFF;
    const bool lowColourByte = (info[6] & 0xFF) == 0;
    // A low format byte of 3 depends on the old info word: with its low byte 0 the result is
    // 0x00010002, with 8 it is 0x00010000.
    uint32_t newFormat[2] = {c == 1 || c == 2 || (c == 3 && lowColourByte) ? 0x00010002u : 0x00010000u, format[1]};
    qlHeapRequest merge[] = {{0x1803, 1, newFormat, sizeof newFormat}, {0x1810, 1, newInfo, sizeof newInfo},
                             {0, 0, nullptr, 0}};
    const int32_t s = qlParseMergePropertiesIntoHeapObject(&source, merge, out);
    // The source is released whatever the merge returned.
    qlParseFreeHeapObject(source);
    return s;
}
