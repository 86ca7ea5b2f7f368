/*
 * Runs a 3 x 5 median over whole planes when the setting is 1. The plain stage reads the input in
 * slot 0, while the chroma stage looks its source up by kind and filters two of its planes. Both
 * go through MedianLines, which hands each row to the virtual MedianRow, so an override changes
 * the row routine without touching the line handling.
 */
#include "stages/qlcMedianProc.h"

#include "qlRawModStatus.h"
#include "stages/qlMedianSelect.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kDemosaicKind = 2;

}  // namespace

qlcMedianProc::qlcMedianProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planes,
                             int16_t setting)
    : qlcImgProc(name, window, layout, sampleSize, planes), m_setting(setting)
{
    m_kind = kKind;
}

int32_t qlcMedianProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* in = Input(0);
    if (!in)
        return QL_RAW_MISSING;
    if (m_setting == 1)
        return MedianLines(in, 0, Plane(0), first, last);
    if (!in->Plane(0))
        return QL_RAW_MISSING;
    return CopyLines(in->Plane(0), Plane(0), first, last);
}

int32_t qlcMedianProc::MedianLines(qlcImgProc* source, int32_t sourcePlane, qlcImgData* destination, int32_t first,
                                   int32_t last)
{
    if (!destination || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* a = source->GetLineData(l - 1, sourcePlane);
        const int32_t* b = source->GetLineData(l, sourcePlane);
        const int32_t* c = source->GetLineData(l + 1, sourcePlane);
        int32_t* out = destination->GetLineData(l);
        if (!a || !b || !c || !out)
            return QL_RAW_MISSING;
        // The pointers are moved on to L, so index 0 of the run is column L. The length covers L
        // ... R + 2: L = 0 and R = 12 give 15 columns.
        MedianRow(a + w.L, b + w.L, c + w.L, w.R - w.L + 3, out + w.L);
    }
    return 0;
}

void qlcMedianProc::MedianRow(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                              int32_t* out) const
{
    qlMedian3x5(above, centre, below, n, out);
}

qlcCrCbMedianProc::qlcCrCbMedianProc(const char* name, qlcImgLayout layout, int16_t setting)
    : qlcMedianProc(name, 3, layout, 4, 2, setting)
{
    // The base constructor has already set kind 5; here kKind is this class's own constant, so 16
    // replaces it.
    m_kind = kKind;
}

int32_t qlcCrCbMedianProc::ProcessLines(int32_t first, int32_t last)
{
    const ChromaSource source = Source();
    qlcImgProc* demosaic = FindInput(source.kind);
    if (!demosaic)
        return QL_RAW_MISSING;
    // With the median off nothing is copied and both planes keep their old contents, unlike the
    // base stage. The source is looked up first, so its absence is an error even then.
    if (m_setting != 1)
        return 0;
    if (const int32_t s = MedianLines(demosaic, source.planes[0], Plane(0), first, last))
        return s;
    return MedianLines(demosaic, source.planes[1], Plane(1), first, last);
}

qlcCrCbMedianProc::ChromaSource qlcCrCbMedianProc::Source() const
{
    return {kDemosaicKind, {1, 2}};
}
