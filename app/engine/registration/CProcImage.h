// CProcImage: the 8-bit grey image the template matchers work on. Made either as a
// box-averaged reduction of a 24-bit DIB's green channel, or by resampling another
// processing image through a camera geometry into a neighbour's frame; in the latter
// case it also carries the outline of the valid area as a region, and 255 marks the
// pixels that had no source (sampled values are capped at 254).
//
// Pixels: one byte each, rows from the top, stride = width. Locking only caches the
// block's data pointer in m_pBits; GetPixel needs it and checks nothing.
#pragma once

#include "port/CObject.h"
#include "port/PointTypes.h"

class CDib;
class CGeometry;
class CRgn;

class CProcImage : public CObject {
public:
    CProcImage();
    ~CProcImage() override;

    CProcImage(const CProcImage&) = delete;
    CProcImage& operator=(const CProcImage&) = delete;

    void EmptyProcImage();
    unsigned char* LockProcImgHandle();
    bool UnlockProcImgHandle();
    unsigned char* GetPixel(const int& x, const int& y) const
    {
        return m_pBits + y * m_nWidth + x;
    }
    CRect GetRect() const;

    // All four corners (left, top), (right, top), (right, bottom), (left, bottom) lie
    // in the valid region; the two-rectangle form also wants each corner inside
    // `bounds`, half-open (left <= x < right, top <= y < bottom). False without a region.
    bool RectInRegion(const CRect& rect) const;
    bool RectInRegion(const CRect& rect, const CRect& bounds) const;

    // Reduced green copy of a 24-bit DIB at `size` (at most the DIB's size, at least
    // 1 x 1). False when the size is out of range or memory runs out.
    bool Create(CDib& dib, const CSize& size);
    // Resamples `source` through `geometry` over the frame rectangle that covers the
    // source rectangle `sourceRect`; the region outlines `sourceRect` in the frame.
    bool Create(CGeometry* geometry, CProcImage* source, const CRect& sourceRect);
    // Resamples `source` through `geometry` over the frame rectangle `frameRect`; the
    // region outlines where the whole source lands in the frame.
    bool Create2(CGeometry* geometry, CProcImage* source, const CRect& frameRect);

    unsigned long m_hImage;
    unsigned char* m_pBits;
    int m_nWidth;
    int m_nHeight;
    int m_nLeft;
    int m_nTop;
    tagPOINT* m_pPoints;
    CRgn* m_pRgn;

private:
    bool Resample(CGeometry* geometry, CProcImage* source, const CRect& frameRect,
                  const CRect& outlineRect);
};
