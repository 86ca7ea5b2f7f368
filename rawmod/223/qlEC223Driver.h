// The develop driver of the EC223 module: the set-up that stores the request and decides which
// caches survive, the preparation (white balance and develop parameters), the dispatch to the
// full-size develop or a reduced develop, and the end. A develop's lines spread over its threads
// in bands (qlEC223DevelopLines.h), so the mode's task count chooses nothing any more.
#pragma once

#include <stdint.h>

#include "qlEC223Context.h"
#include "qllStream.h"

namespace ec223 {

// The rows a develop of the full-size graph produces, and the stream it writes them into.
// partialArea and the size produced: the graph's row set-up and its end set them, and the
// dispatch hands the size on to the request.
struct qlDevelopBand {
    uint8_t outputKind;
    int32_t left, right, top, bottom;
    qllStream* out;
    int16_t partialArea = 0;
    int32_t outWidth = 0, outHeight = 0;
};

// The develops the dispatch hands a request to: the full-size graph over a band and the two
// reduced develops. Each returns 0 or a status.
struct qlEC223Develops {
    int32_t (*lines)(qlcRawInfo& raw, qlDevelopBand& band);
    int32_t (*reduced512)(qlcRawInfo& raw, uint8_t outputKind, qllStream* out);
    int32_t (*reducedScaled)(qlcRawInfo& raw, uint8_t outputKind, qllStream* out);
};

// The module's develops.
extern const qlEC223Develops kEC223Develops;

int32_t qlSetDevelopRequest(qlcRawInfo& raw, int32_t kind, const uint8_t* params, const qlDevT_Dimension& region,
                            qllStream* out);
void qlCheckCaches(qlcRawInfo& raw);
int32_t qlPrepareDevelop(qlcRawInfo& raw);
int32_t qlCalcWhiteBalance(qlcRawInfo& raw);
// The decoded plane under the develop's region; null with 2 when there is no region.
qllStream* qlGetPlaneStream(qlcRawInfo& raw, int32_t* status);
int32_t qlDispatchDevelop(qlcRawInfo& raw, uint8_t outputKind, qllStream* out, const qlEC223Develops& develops);
int32_t qlEndDevelop(qlcRawInfo& raw);

}  // namespace ec223
