// The develop driver of the EC223 module: the set-up that stores the request and decides which
// caches survive, the preparation (white balance and develop parameters), the dispatch to the
// full-size develop (on one task or two) or a reduced develop, and the end. The full-size
// frame on two tasks develops its lower half on a second thread into memory while the caller's
// thread develops the upper half into the output; the second thread is always joined, never
// killed, and learns of a failure of the upper half through its progress reports.
#pragma once

#include <stdint.h>

#include "qlEC223Context.h"
#include "qllStream.h"

namespace ec223 {

// The rows a develop of the full-size graph produces, and the stream it writes them into.
// partialArea and the size produced are the band's own (each task has its band, so the two
// never write the same word): the graph's row set-up and its end set them, and the one-task
// develop hands the size on to the request.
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
int32_t qlDispatchDevelop(qlcRawInfo& raw, uint32_t taskCount, uint8_t outputKind, qllStream* out,
                          const qlEC223Develops& develops);
int32_t qlDevelopTwoTasks(qlcRawInfo& raw, uint8_t outputKind, qllStream* out, const qlEC223Develops& develops);
int32_t qlEndDevelop(qlcRawInfo& raw);

// The progress callback of the lower half's stream: the upper half's failure code, 0 while it
// has not failed.
void qlDevelopAbortProgress(void* context, uint16_t percent, qllStatus* status);

}  // namespace ec223
