// Helpers shared by the composer's preview and full-size render passes.
#pragma once

#include "port/PointTypes.h"
#include "qlproc.h"

class CDib;
class CGeometry;
class CParamBox;

namespace mergeall {

constexpr int kWarpBandPercent = 5;
constexpr unsigned char kEmptyByte = 255;

// The renderers report through the preview callback's slot; a plain callback is
// forwarded from there for as long as the bridge lives. The engine runs one pass at a
// time, so one forwarding slot suffices.
class PlainProgressBridge {
public:
    explicit PlainProgressBridge(QLPROC_PROGRESS_CALLBACK callback);
    ~PlainProgressBridge();
    PlainProgressBridge(const PlainProgressBridge&) = delete;
    PlainProgressBridge& operator=(const PlainProgressBridge&) = delete;

    // Null when there is no callback to forward to.
    QLPROC_PREVIEW_CALLBACK Get() const;

private:
    QLPROC_PROGRESS_CALLBACK m_previous;
    QLPROC_PROGRESS_CALLBACK m_callback;
};

// A seam whose joint the registration could not fit fades over this fraction of the
// usual width.
constexpr int kNarrowSeamShare = 5;

// Has the renderer draw the record's photo with its seams narrowed where its joint with
// a neighbour could not be fitted, at the usual width otherwise.
void NarrowSeamsFor(CDib& renderer, const CParamBox& record);
// The narrowing NarrowSeamsFor gives the renderer for the record's photo.
int SeamNarrowingOf(const CParamBox& record);

// Has the renderer's next draw decide whether to plan the record's narrowed seam, or with
// `asBefore` take what the last full-size render took for it (a photo drawn alone).
void ChooseSeamsFor(CDib& renderer, const CParamBox& record, bool asBefore);

// Points a working DIB at a record's reduced image and detaches it on every way out,
// so the caller's handle is never freed with it.
class BorrowedSource {
public:
    BorrowedSource(CDib& dib, unsigned long hDib);
    ~BorrowedSource();
    BorrowedSource(const BorrowedSource&) = delete;
    BorrowedSource& operator=(const BorrowedSource&) = delete;

private:
    CDib& m_dib;
};

bool Intersects(const CRect& a, const CRect& b);

void CopyCamera(CGeometry& to, const CGeometry& from);

// The image's geometry of a pass: the record's whole geometry followed by the pass's
// whole-panorama correction.
void BuildImageGeometry(CGeometry& g, const CGeometry& whole, const double* params, bool scan,
                        bool copyCamera);
// The same for the ring-closing copy; outside panning shots it keeps the default.
void BuildRingGeometry(CGeometry& g, const CGeometry& ring, const double* params, bool panning,
                       bool copyCamera);

struct ColorTables {
    unsigned char* table[4] = {nullptr, nullptr, nullptr, nullptr};
};
// A grid image takes its four whole tables, any other its slot-0 local table.
ColorTables ImageTables(const CParamBox& b, bool grid);
// The local table of slot 0, or of slot 1 when slot 0 has none.
ColorTables RingTables(const CParamBox& b);

}  // namespace mergeall
