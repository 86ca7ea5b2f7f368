// CTwoPointList: the corresponding points of a pair of images. Unlike every other
// container of the engine it owns its records: RemoveAll, assignment and destruction
// delete them (CObList::RemoveAt only unlinks one).
#pragma once

#include "geometry/CTwoPoint.h"
#include "port/CObList.h"
#include "port/PointTypes.h"

class CGeometry;

class CTwoPointList : public CObList {
public:
    CTwoPointList() : CObList(10) {}
    ~CTwoPointList() override;

    CTwoPointList(const CTwoPointList&) = delete;
    CTwoPointList& operator=(const CTwoPointList& other);
    CTwoPointList& operator+=(const CTwoPointList& other);

    void RemoveAll();
    // Takes ownership of a record made with new.
    POSITION AddTail(CTwoPoint<int>* record) { return CObList::AddTail(Wrap(record)); }
    CTwoPoint<int>* operator[](int index) const;
    CTwoPoint<int>* RecordAt(POSITION pos) const { return Unwrap(GetAt(pos)); }
    CTwoPoint<int>* NextRecord(POSITION& pos) const { return Unwrap(GetNext(pos)); }
    void ReSetIndex(const int& value);
    void ReSetFlag(const int& value);

    // Copies of the records with their first (or second) point moved through the
    // geometry: mode 0 forward (GetPoint), 1 backward (GetPointInv, side 0), any other
    // mode unchanged. False, doing nothing, when the target is this list.
    bool CreateMoveFstList(int mode, CGeometry* geometry, CTwoPointList* target,
                           const int& mapping);
    bool CreateMoveSndList(int mode, CGeometry* geometry, CTwoPointList* target,
                           const int& mapping);
    // The same in place, always with the plane mapping.
    bool MoveFstList(int mode, CGeometry* geometry);
    bool MoveSndList(int mode, CGeometry* geometry);

    CSize m_sizeFst;
    CSize m_sizeSnd;
    CSize m_sizeStep;

private:
    // Records carry no CObject base; the list's nodes hold them as opaque pointers.
    static CObject* Wrap(CTwoPoint<int>* record) { return reinterpret_cast<CObject*>(record); }
    static CTwoPoint<int>* Unwrap(CObject* node) { return reinterpret_cast<CTwoPoint<int>*>(node); }
    void AppendCopies(const CTwoPointList& source);
};
