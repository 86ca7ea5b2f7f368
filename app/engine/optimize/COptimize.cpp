// The optimiser object, its model selection and the common frame of its models.
#include "optimize/COptimize.h"

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "optimize/OptimizeFrame.h"

COptimize::COptimize()
    : m_ppParamBox(nullptr),
      m_nCount(0),
      m_wMode(0),
      m_pdbFocal(nullptr),
      m_pnFixList(nullptr),
      m_pPairList(nullptr),
      m_pModel(nullptr)
{
}

// Records, focal value and fixed list are borrowed and must outlive the object; mode and count are
// copied although they arrive by reference.
COptimize::COptimize(CParamBox** records, const double* focal, const unsigned short& mode,
                     const int& count, const int* fixList)
    : m_ppParamBox(records),
      m_nCount(count),
      m_wMode(mode),
      m_pdbFocal(focal),
      m_pnFixList(fixList),
      m_pPairList(nullptr),
      m_pModel(nullptr)
{
}

COptimize::COptimize(const double* focal, const CTwoPointList* pairs, const unsigned short& mode,
                     const int* fixList)
    : m_ppParamBox(nullptr),
      m_nCount(0),
      m_wMode(mode),
      m_pdbFocal(focal),
      m_pnFixList(fixList),
      m_pPairList(pairs),
      m_pModel(nullptr)
{
}

COptimize::~COptimize() = default;

COptimize::ModelFn COptimize::ModelForMode() const
{
    static constexpr ModelFn kByMode[] = {&COptimize::func66, &COptimize::func67,
                                          &COptimize::func2, &COptimize::func5};
    // The mode is unsigned, so one upper bound protects the table. The horizon fit's 65535 lands
    // on the funcd adapter below.
    if (m_wMode < sizeof(kByMode) / sizeof(kByMode[0])) return kByMode[m_wMode];
    return &COptimize::funcdFrame;
}

// Gives funcd the signature of ModelFn: the size is ignored and the return value is a constant, so
// the results are in value and derivatives.
float COptimize::funcdFrame(const float* a, CSize, float* value, float* derivatives,
                            const int& index)
{
    funcd(a, value, derivatives, index);
    return 1.0f;
}

namespace optimize {

// The derivative of M(p) with respect to p_k, for k from 1 to 6. For k = 1 the entries are -1 at
// (1, 2) and 1 at (2, 1), matching p5 - p1 and p1.
const Mat3& Generator(int k)
{
    static const Mat3 kGenerators[6] = {
        Mat3{{0, 0, 0, 0, 0, -1, 0, 1, 0}},
        Mat3{{0, 0, 1, 0, 0, 0, -1, 0, 0}},
        Mat3{{0, -1, 0, 1, 0, 0, 0, 0, 0}},
        Mat3{{0, 0, 1, 0, 0, 0, 0, 0, 0}},
        Mat3{{0, 0, 0, 0, 0, 1, 0, 0, 0}},
        Mat3{{0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    return kGenerators[k - 1];
}

SensorFrame::SensorFrame(const CSize& size, const double* focal)
{
    CGeometry g(size, focal);
    f = g.GetSnrFocal();
    g.GetSnrSize(&w, &h);
    // A zero size would divide by zero; the drivers refuse it, a direct model call
    // then sees every point at the sensor origin.
    width = size.cx > 0 ? size.cx : 1;
    height = size.cy > 0 ? size.cy : 1;
    if (size.cx <= 0 || size.cy <= 0) w = h = 0;
}

bool ListHasPairs(const CTwoPointList* list)
{
    return list && list->GetCount() > 0;
}

bool PairPoints(const CTwoPointList* list, int index, tagPOINT* first, tagPOINT* second)
{
    if (!ListHasPairs(list)) return false;
    const int n = list->GetCount();
    // Observation numbers start at 1 and wrap around the list: with n = 4, index 5 gives k = 0,
    // and index 0 gives -1, which the next line turns into 3.
    int k = (index - 1) % n;
    if (k < 0) k += n;
    const CTwoPoint<int>* r = list->RecordAt(list->FindIndex(k));
    *first = r->m_ptFst;
    *second = r->m_ptSnd;
    return true;
}

// Null when the record, its table or the slot's entry is missing, so callers test a single result.
CGeometry* LocalGeometry(const CParamBox* record, int slot)
{
    return record && record->m_ppLcGeometry ? record->m_ppLcGeometry[slot] : nullptr;
}

CTwoPointList* MatchList(const CParamBox* record, int slot)
{
    return record && record->m_ppMatchPntList ? record->m_ppMatchPntList[slot] : nullptr;
}

// Slot 1 takes precedence and slot 0 is the fallback; the result is still null when neither is
// set.
CGeometry* LocalGeometryOr0(const CParamBox* record)
{
    CGeometry* g = LocalGeometry(record, 1);
    return g ? g : LocalGeometry(record, 0);
}

CTwoPointList* MatchListOr0(const CParamBox* record)
{
    // Only a null entry falls back to slot 0; a list that exists but is empty is returned as it
    // is.
    CTwoPointList* l = MatchList(record, 1);
    return l ? l : MatchList(record, 0);
}

}  // namespace optimize
