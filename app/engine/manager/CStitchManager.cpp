#include "manager/CStitchManager.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <new>

#include "registration/PairSearch.h"
#include "renderers/CHcyldrDib.h"
#include "records/CParamBox.h"
#include "renderers/CPlaneDib.h"
#include "renderers/CSphereDib.h"
#include "renderers/CVcyldrDib.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "port/CString.h"

namespace {

constexpr int kSlots = 2;
constexpr int kModifyParams = 6;
constexpr unsigned short kShootScan = QLDEF_SHOOT_SCAN;

template <class T>
CDib* MakeRenderer()
{
    return new (std::nothrow) T;
}

// Renderer class by mapping number; any other mapping gets a plain CDib.
using RendererFactory = CDib* (*)();
constexpr RendererFactory kRenderers[] = {
    MakeRenderer<CSphereDib>,  // 0 sphere
    MakeRenderer<CVcyldrDib>,  // 1 vertical-axis cylinder
    MakeRenderer<CHcyldrDib>,  // 2 horizontal-axis cylinder
    MakeRenderer<CPlaneDib>,   // 3 plane
};

// The camera matrix is not part of a geometry's assignment, but the 360 pass writes it.
void CopyCamMatrix(CGeometry* target, const CGeometry* source)
{
    if (target && source && target->GetCamMatrix() && source->GetCamMatrix())
        *target->GetCamMatrix() = *source->GetCamMatrix();
}

// A full copy of a record: its assignment plus what the assignment leaves out (corners
// and the geometries' camera matrices). The optimiser lists are not copied; the caller
// moves them over.
CParamBox* CopyRecord(const CParamBox& source)
{
    auto* copy = new (std::nothrow) CParamBox;
    if (!copy)
        return nullptr;
    *copy = source;
    if (source.m_pCorner)
        for (int i = 0; i < 4; ++i)
            copy->SetCorner(source.m_pCorner[i], i);
    CopyCamMatrix(copy->m_pWlGeometry, source.m_pWlGeometry);
    for (int s = 0; s < kSlots; ++s)
        CopyCamMatrix(copy->m_ppLcGeometry[s], source.m_ppLcGeometry[s]);
    return copy;
}

}  // namespace

CStitchManager::CStitchManager()
    : m_dwHorNoOfImg(0),
      m_dwVerNoOfImg(0),
      m_chAdjust(1),
      m_ppMergeDib(nullptr),
      m_wShootingMode(0),
      m_wMapping(0),
      m_wMergeDir(0),
      m_dbFocalLength(0),
      m_ppParamBox(nullptr),
      m_pdbModifyParam(nullptr),
      m_nCurDib(-1)
{
}

CStitchManager::~CStitchManager()
{
    if (m_ppMergeDib) {
        for (int s = 0; s < kSlots; ++s)
            delete m_ppMergeDib[s];
        delete[] m_ppMergeDib;
    }
    if (m_ppParamBox) {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            delete m_ppParamBox[i];
        delete[] m_ppParamBox;
    }
    delete[] m_pdbModifyParam;
}

int CStitchManager::InitialUpdate(char** fileNames, unsigned long* dibHandles,
                                  const unsigned short& shootingMode, const double& focal35,
                                  const unsigned long& columns, const unsigned long& rows,
                                  const unsigned short& mergeDir,
                                  const unsigned short& mapping)
{
    if (m_ppParamBox)
        return QLPROC_ERR_HOLDS_IMAGES;
    if (!fileNames || !dibHandles || columns == 0 || rows == 0)
        return QLPROC_ERR_ARGUMENT;
    // Counts far beyond any stitch must not wrap the record count.
    constexpr unsigned long kMaxCount = static_cast<unsigned long>(INT_MAX);
    if (columns > kMaxCount || rows > kMaxCount ||
        uint64_t(columns) * uint64_t(rows) > uint64_t(INT_MAX))
        return QLPROC_ERR_ARGUMENT;
    const int n = int(uint64_t(columns) * uint64_t(rows));

    // A zero, negative or non-finite focal length would make every geometry infinite.
    double focal = 1.0;
    unsigned short chosenMapping = QLDEF_MAP_PLANE;
    if (shootingMode != kShootScan) {
        focal = FL35toIMG(focal35);
        if (!std::isfinite(focal) || !(focal > 0.0))
            return QLPROC_ERR_ARGUMENT;
        chosenMapping = mapping;
    }

    CParamBox** records = new (std::nothrow) CParamBox*[size_t(n)]();
    double* modify = new (std::nothrow) double[kModifyParams]();
    CDib** slots = new (std::nothrow) CDib*[kSlots]();
    auto discard = [&](int made, int code) {
        for (int i = 0; i < made; ++i)
            delete records[i];
        delete[] records;
        delete[] modify;
        delete[] slots;
        return code;
    };
    if (!records || !modify || !slots)
        return discard(0, QLPROC_ERR_MEMORY);

    CSize sizeOrg, sizeMid;
    for (int i = 0; i < n; ++i) {
        if (!fileNames[i] || !dibHandles[i])
            return discard(i, QLPROC_ERR_ARGUMENT);
        auto* record = new (std::nothrow) CParamBox;
        if (!record)
            return discard(i, QLPROC_ERR_MEMORY);
        records[i] = record;
        record->m_strFileName = CString(fileNames[i]);
        record->m_ptArrange = CPoint(int(i % long(columns)), int(i / long(columns)));
        record->SetDIBHandle(dibHandles[i]);

        CDib probe;
        probe.LoadDIBHeader(record->m_strFileName);
        record->m_sizeOrg = probe.GetDimensions();
        probe.FreeDIB();
        record->m_sizeMid = probe.SetDibHandle(dibHandles[i]);
        probe.EmptyDIB();  // the caller's DIB is neither copied nor freed
        // An unreadable original would only fail much later, at the full-size save,
        // with sizes of zero in its arithmetic.
        if (record->m_sizeOrg.cx <= 0 || record->m_sizeOrg.cy <= 0 ||
            record->m_sizeMid.cx <= 0 || record->m_sizeMid.cy <= 0)
            return discard(i + 1, QLPROC_ERR_ARGUMENT);
        if (i == 0) {
            sizeOrg = record->m_sizeOrg;
            sizeMid = record->m_sizeMid;
        }
    }

    m_ppParamBox = records;
    m_sizeOrg = sizeOrg;
    m_sizeMid = sizeMid;
    m_dwHorNoOfImg = columns;
    m_dwVerNoOfImg = rows;
    m_wShootingMode = shootingMode;
    m_dbFocalLength = focal;
    m_wMapping = chosenMapping;
    m_wMergeDir = mergeDir;
    m_ppMergeDib = slots;
    m_pdbModifyParam = modify;
    return QLPROC_OK;
}

unsigned long CStitchManager::GetDibHandle(int slot) const
{
    if (!m_ppMergeDib || slot < 0 || slot >= kSlots || !m_ppMergeDib[slot])
        return 0;
    return m_ppMergeDib[slot]->m_hDib;
}

void CStitchManager::FreeDib(int slot)
{
    if (!m_ppMergeDib || slot < 0 || slot >= kSlots)
        return;
    delete m_ppMergeDib[slot];
    m_ppMergeDib[slot] = nullptr;
}

CDib* CStitchManager::NewRenderer(unsigned short mapping)
{
    if (mapping < std::size(kRenderers))
        return kRenderers[mapping]();
    return new (std::nothrow) CDib;
}

int CStitchManager::Count() const
{
    return int(m_dwHorNoOfImg * m_dwVerNoOfImg);
}

CParamBox* CStitchManager::RecordAt(long column, long row) const
{
    if (!m_ppParamBox || column < 0 || row < 0 || column >= long(m_dwHorNoOfImg) ||
        row >= long(m_dwVerNoOfImg))
        return nullptr;
    return m_ppParamBox[row * long(m_dwHorNoOfImg) + column];
}

CParamBox* CStitchManager::ReferenceOf(const CParamBox* record, int slot) const
{
    const CPoint* ref = record->m_ppRefArrange[slot];
    return ref ? RecordAt(ref->x, ref->y) : nullptr;
}

CDib* CStitchManager::SlotRenderer(int slot, unsigned short mapping)
{
    if (!m_ppMergeDib || slot < 0 || slot >= kSlots)
        return nullptr;
    // The target of a pass is never the current panorama: a failure discards the
    // target. A leftover that is not current is a panorama nobody shows any more, and
    // it may be of another projection, so it is replaced.
    if (slot == m_nCurDib && m_ppMergeDib[slot])
        return nullptr;
    if (m_ppMergeDib[slot])
        FreeDib(slot);
    m_ppMergeDib[slot] = NewRenderer(mapping);
    return m_ppMergeDib[slot];
}

void CStitchManager::GetCorrection(double* correction) const
{
    for (int i = 0; i < kModifyParams; ++i)
        correction[i] = -0.5 * m_pdbModifyParam[i];
}

CParamBox** CStitchManager::BackupRecords() const
{
    const int n = Count();
    CParamBox** backup = new (std::nothrow) CParamBox*[size_t(n)]();
    if (!backup)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        backup[i] = CopyRecord(*m_ppParamBox[i]);
        if (!backup[i]) {
            DeleteBackup(backup);
            return nullptr;
        }
    }
    return backup;
}

void CStitchManager::RestoreRecords(CParamBox** backup)
{
    // The copies take the place of the live records, so that what the failed pass
    // added to slots that were empty goes too; only the optimiser lists, which no
    // pass that can fail touches, move over. The array is emptied.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        CParamBox* live = m_ppParamBox[i];
        CParamBox* saved = backup[i];
        saved->m_pOptiRefList = live->m_pOptiRefList;
        saved->m_pOptiGmtyList = live->m_pOptiGmtyList;
        live->m_pOptiRefList = nullptr;
        live->m_pOptiGmtyList = nullptr;
        delete live;
        m_ppParamBox[i] = saved;
        backup[i] = nullptr;
    }
}

void CStitchManager::DeleteBackup(CParamBox** backup) const
{
    if (!backup)
        return;
    const int n = Count();
    for (int i = 0; i < n; ++i)
        delete backup[i];
    delete[] backup;
}
