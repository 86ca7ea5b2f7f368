// CDib: the engine's image, a packed DIB (header, optional colour table, pixel rows
// bottom row first) in one memory handle. It is also the base of the projection
// renderers: a renderer is itself the output image, and draws through Merge/Merge2.
//
// Locking only caches the block's data pointer in m_lpbi; unlocking forgets it. Pixel
// operations address 24-bit pixels with rows counted from the top and do not check
// their coordinates: callers keep them inside the image.
#pragma once

#include <cstdint>

#include "DibHeader.h"
#include "dib/PreviewCallback.h"
#include "port/CObject.h"
#include "port/CString.h"
#include "port/PointTypes.h"

class CFile;
class CGeometry;

class CDib : public CObject {
public:
    CDib();
    ~CDib() override;

    // Copying would share the block between two owners; assignment copies it deeply.
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib& other);

    // Projection renderers override these; a plain CDib draws nothing.
    virtual int Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                      const int& mapping, const int& side, tagPOINT* boundary,
                      const int& columns, const int& rows, const CPoint& cell,
                      const CRect* clip, const signed char& colorCorrect,
                      const unsigned short& direction);
    virtual int Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int& rows, const CPoint& cell,
                       const CSize& frameSize, const CRect* clip,
                       const signed char& colorCorrect, const unsigned short& direction);

    // Ownership. FreeDIB releases an owned block; EmptyDIB drops a borrowed one.
    void FreeDIB();
    void EmptyDIB();
    CSize SetDibHandle(unsigned long hDib);

    // Header and locking.
    bool LockDibHandle();
    bool UnlockDibHandle();
    CSize GetDimensions();
    uint32_t ComputeDIBbitsSize();
    unsigned char* FindDibBits();

    // A zero-filled DIB; false (object empty) when the block cannot be had.
    bool Create(const CSize& size, const int& bitCount);
    // A 24-bit DIB whose pixels are all `grey` and whose row padding is zero: Create and
    // Initialize, with the block written once rather than cleared first.
    bool CreateFilled(const CSize& size, const unsigned char& grey);
    // A 24-bit DIB every byte of whose pixels, row padding included, is `byte`, for a
    // picture nothing is drawn into: it costs memory only where it is written.
    bool CreateUniform(const CSize& size, const unsigned char& byte);
    // A 24-bit DIB of the given size whose pixels are box averages of a 24-bit source.
    bool Create(CDib& source, const CSize& size);
    unsigned long CopyDIB() const;

    // BMP files.
    bool LoadDIB(const CString& path);
    bool LoadDIBHeader(const CString& path);
    bool StoreDIB(const CString& path);
    unsigned long ReadFromFile(CFile& file);
    unsigned long ReadHeaderFromFile(CFile& file);
    bool WriteToFile(CFile& file);

    // Pixels.
    unsigned char GetPixel(const int& x, const int& y, const int& channel);
    // Sets every byte of every 24-bit pixel to grey and the rows' padding to zero.
    bool Initialize(const unsigned char& grey);
    // The mean of each channel over the window centred on (x, y), moved inside the image
    // where it reaches past it, into means[0..2]; 0 for an empty image or window.
    void GetAvgPixels(const int& x, const int& y, const CSize& window, int* means);
    int GetAvgPixel(const int& x, const int& y, const CSize& window, const int& channel);
    // The normalised correlation, in percent rounded toward zero, of each channel of the
    // window at pointThis with other's at pointOther, into values[0..2]; 0 where either
    // window reaches past its image or holds only zeros.
    void GetCorValues(CDib* other, const CPoint& pointOther, const CPoint& pointThis,
                      const CSize& window, int* values);
    int GetCorValue(CDib* other, const CPoint& pointOther, const CPoint& pointThis,
                    const CSize& window, const int& channel);

    // Renderer support.
    void SetProgress(QLPROC_PREVIEW_CALLBACK callback, const unsigned short& start,
                     const unsigned short& span);
    // Picks the tables for the image's left-top, right-top, left-bottom and
    // right-bottom corners from its four corner tables (indexed left-top, left-bottom,
    // right-bottom, right-top), by the image's place in a grid.
    static void SetColorTable(const CPoint& cell, const int& columns, const int& rows,
                              unsigned char* const* tables, unsigned char** out);

    unsigned long m_hDib;
    CString m_strPathName;
    uint32_t m_dwWidth;
    uint32_t m_dwHeight;
    uint32_t m_dwBitsSize;
    int32_t m_nBitsOffset;
    BITMAPINFOHEADER* m_lpbi;
    int32_t m_nColors;
    CRect m_rectPlace;
    CRect m_rectViewAngle;
    int32_t m_nColorRatio;
    QLPROC_PREVIEW_CALLBACK m_pfnProgress;
    uint16_t m_wProgressStart;
    uint16_t m_wProgressSpan;

private:
    // Create's block, allocated with the given GlobalAlloc flags, or, when uniformByte
    // is 0 to 255, a uniform block of that byte (the flags then go unused).
    bool CreateBlock(const CSize& size, const int& bitCount, short flags, int uniformByte = -1);
};
