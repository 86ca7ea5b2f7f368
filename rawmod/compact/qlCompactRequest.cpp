#include "qlCompactRequest.h"

int32_t qlCompactSetDevelopRequest(const qlCompactRequestRules& rules, qlcRawInfo& raw, int32_t mode,
                                   qlcDevelopParams* block, qlcDevelopRequest* request, qllStream* out)
{
    // Thumbnails without the chroma median, scaled develops with it; colour effects 4 and 5
    // without white balance. No module of the generation is handed an exposure setting.
    const qlPlainRequestRules plain = {rules.detailFromFile, 0, false, true};
    return qlPlainSetDevelopRequest(plain, raw, mode, block, request, out);
}
