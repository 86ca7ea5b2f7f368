// The request set-up of the modules that take the file's settings as it holds them: nothing is
// mapped or checked (the stages that read a setting refuse what they cannot use). The modules
// differ in a few switches of the body, which their rules give.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"

struct qlPlainRequestRules {
    int16_t detailFromFile;          // the detail switch (body word 8) when the file gives the values
    int16_t thumbnailMedian;         // the chroma median of a mode-1 thumbnail
    bool scaledFullSizeDropsDetail;  // a mode-2 develop at full scale switches the detail off
    bool effectsDropWhiteBalance;    // colour effects 4 and 5 develop with white-balance setting 0, no result
};

// qlcRawInfo::SetDevelopRequest of such a module; always 0.
int32_t qlPlainSetDevelopRequest(const qlPlainRequestRules& rules, qlcRawInfo& raw, int32_t mode,
                                 qlcDevelopParams* block, qlcDevelopRequest* request, qllStream* out);
