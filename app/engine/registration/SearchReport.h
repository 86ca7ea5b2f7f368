// The progress a pair's search reports: so many fourths into the range of percentages it
// was given, with the panorama's crop or an empty rectangle. A search made ahead of its
// merge step, on another thread, logs its reports instead; the step makes them when it
// takes the search's result, so that its caller sees the same reports in the same order.
#pragma once

#include "dib/PreviewCallback.h"

struct SearchReport {
    int quarters;
    bool withCrop;
};

// One report through the callback (none means go on); false asks to stop.
bool ReportSearchProgress(QLPROC_PREVIEW_CALLBACK progress, unsigned short start,
                          unsigned short span, const SearchReport& report, const tagRECT& crop);
