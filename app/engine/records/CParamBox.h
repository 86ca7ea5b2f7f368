// CParamBox: everything the engine keeps about one image of a stitch: its place in the
// grid, the neighbours it was registered against, the geometries and colour tables that
// place and even it out, the point pairs of its seams, its boundary and corners in the
// panorama, and its sizes. The record owns all it points to except the DIB handle.
//
// Neighbour slots 0 and 1 hold the data of the image's first and second reference
// image. Boundary points: each corner of the image twice, clockwise from the top left
// (b0, b1 top-left; b2, b3 top-right; b4, b5 bottom-right; b6, b7 bottom-left); the
// edges are top b0-b3, right b2-b5, bottom b7-b4, left b1-b6.
#pragma once

#include "port/CObList.h"
#include "port/CObject.h"
#include "port/CString.h"
#include "port/PointTypes.h"

class CGeometry;
class CTwoPointList;

// Three 256-entry lookup tables, one per pixel byte (B, G, R of the DIB).
constexpr int COLOR_TABLE_BYTES = 768;
// Points of a record's seam boundary (m_pBoundary).
constexpr int kBoundaryPoints = 8;

class CParamBox : public CObject {
public:
    CParamBox();
    ~CParamBox() override;

    // Copying would share every owned block; assignment copies them (see operator=).
    CParamBox(const CParamBox&) = delete;
    // Copies what the source has; slots the source lacks keep the target's contents,
    // and corners and optimiser lists are never copied (backup and restore of records
    // around the re-render passes relies on exactly this).
    CParamBox& operator=(const CParamBox& other);

    void SetDIBHandle(unsigned long hDib);

    // Tables: a copy of 768 bytes, or the identity ramps when table is null. 0 only
    // when the table cannot be allocated.
    int SetLcColorTable(unsigned char* table, const int& slot);
    int SetWlColorTable(unsigned char* table, const int& index);
    void EmptyColorTable(const int& slot);

    // Geometries are stored as plain CGeometry copies of the argument.
    int SetLcGeometry(CGeometry* geometry, const int& slot);
    int SetWlGeometry(CGeometry* geometry);

    // Copies of the pairs; the match and colour lists take the first-image size, the
    // warp list also the sampling step; none takes the second-image size.
    int SetMatchPntList(CTwoPointList* list, const int& slot);
    int SetColorPntList(CTwoPointList* list, const int& slot);
    int SetWarpPntList(CTwoPointList* list, const int& slot);
    void EmptyMatchPntList(const int& slot);
    void EmptyColorPntList(const int& slot);
    void EmptyWarpPntList(const int& slot);

    void SetRefArrangeInfo(const CPoint& position, const int& slot);

    // The whole image rectangle of the given size.
    void SetBoundary(const CSize& size);
    // One point; the eight are allocated (unset) on first use.
    void SetBoundary(const CPoint& point, const int& index);
    void SetCorner(const CPoint& point, const int& index);
    // The cross point of the corner's two boundary edges, also stored as that corner.
    // Index 0 top-left, 1 top-right, 2 bottom-right, any other bottom-left.
    CPoint GetCorner(const int& index);

    // Created empty on first use. The reference list holds CPoint records made with
    // new and kept as opaque pointers; the geometry list holds CGeometry objects.
    CObList* GetOptiRefList();
    CObList* GetOptiGmtyList();

    CString m_strFileName;
    CPoint m_ptArrange;
    CPoint** m_ppRefArrange;
    CPoint* m_pBoundary;
    CPoint* m_pCorner;
    unsigned char** m_ppLcColorTable;
    unsigned char** m_ppWlColorTable;
    CTwoPointList** m_ppMatchPntList;
    CTwoPointList** m_ppColorPntList;
    CTwoPointList** m_ppWarpPntList;
    CGeometry** m_ppLcGeometry;
    CGeometry* m_pWlGeometry;
    unsigned long m_hDib;
    CRect m_rectPlace;
    CSize m_sizeOrg;
    CSize m_sizeMid;
    CObList* m_pOptiRefList;
    CObList* m_pOptiGmtyList;
    int m_nColorRatio;
    int m_nMerged;
    // Per neighbour slot: the registration could not fit the joint with that neighbour
    // (its photos stay farther apart than a fade forgives), so the seam blends narrowly.
    bool m_pbNarrowSeam[2];
    // Whether the last full-size render planned this photo's narrowed seam (1) or drew
    // its usual fade (0); -1 before any.
    signed char m_chSeamPlanned;
};
