/*
 * Maps a report's quarters into the caller's percentage range and lets the callback's result
 * decide whether to go on.
 */
#include "registration/SearchReport.h"

bool ReportSearchProgress(QLPROC_PREVIEW_CALLBACK progress, unsigned short start,
                          unsigned short span, const SearchReport& report, const tagRECT& crop)
{
    if (!progress)
        return true;
    // Start 20, span 30 and 3 quarters give 20 + 90 / 4 = 42, rounded down.
    const auto percent = static_cast<unsigned short>(start + span * report.quarters / 4);
    return progress(percent, 0, 0, nullptr, report.withCrop ? crop : tagRECT{0, 0, 0, 0}, 0, 0, 0,
                    0) != 0;
}
