// The merge passes: bringing the next image in, re-rendering with another projection,
// re-registering one joint from the user's points, and the full-size save.
#include <algorithm>
#include <cmath>

#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "records/JointLog.h"
#include "manager/CStitchManager.h"
#include "records/StitchState.h"
#include "manager/SavedStitchState.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "port/CString.h"
#include "dib/DibRows.h"
#include "registration/CMergeTwo.h"
#include "registration/PairSearch.h"

namespace {

constexpr int kParams = 6;

// The registrar, composer and pair of one pass, deleted together whatever the outcome.
struct PassObjects {
    CMergeTwo registrar;
    CMergeAll composer;
    CParamBox* pair[2] = {nullptr, nullptr};
};

void AddParams(double* target, const double* d, double sign)
{
    for (int i = 0; i < kParams; ++i)
        target[i] += sign * d[i];
}

bool Continue(QLPROC_PREVIEW_CALLBACK callback, unsigned short percent, const tagRECT& crop)
{
    return !callback || callback(percent, 0, 0, nullptr, crop, 0, 0, 0, 0) != 0;
}

bool Continue(QLPROC_PROGRESS_CALLBACK callback, unsigned short percent)
{
    return !callback || callback(percent) != 0;
}

// Which rotation components of a joint's pair geometry take part in the accumulated
// correction, by merge direction and the second image's grid position.
struct JointComponents {
    bool take[3] = {false, false, false};
};

JointComponents ComponentsOf(unsigned short mergeDir, long row, long column)
{
    JointComponents c;
    switch (mergeDir) {
    case QLDEF_2DIM:
        if (row == 0)
            c.take[1] = c.take[2] = true;
        else if (column == 0)
            c.take[0] = true;
        break;
    case QLDEF_HDIR:
        c.take[1] = c.take[2] = true;
        break;
    case QLDEF_360:
        c.take[1] = true;
        break;
    default:  // QLDEF_VDIR
        c.take[0] = c.take[2] = true;
        break;
    }
    return c;
}

int IndexOf(const CParamBox* record, long columns)
{
    return int(record->m_ptArrange.y * columns + record->m_ptArrange.x);
}

tagQLPROC_JOINT JointEntry(int first, int second, const PairEvidence& e, bool joined,
                           double panDegrees)
{
    tagQLPROC_JOINT entry{};
    entry.wFstImg = static_cast<unsigned short>(first);
    entry.wSndImg = static_cast<unsigned short>(second);
    entry.chJoined = joined ? 1 : 0;
    entry.nMatched = e.matched;
    entry.nConsistent = e.consistent;
    entry.dbScore = e.score;
    entry.dbOverlap = e.overlap;
    entry.dbAcross = e.across;
    entry.dbPan = panDegrees;
    entry.chCause = QLDEF_CAUSE_NO_OVERLAP;
    entry.dbMisfit = e.misfit;
    entry.chNarrowed = joined && IsUnfitted(e) ? 1 : 0;
    entry.dbFocalFactor = e.focal.measured ? e.focal.factor : 0;
    entry.dbApartUsed = e.focal.measured ? e.focal.apartUsed : -1;
    entry.dbApartFits = e.focal.measured ? e.focal.apartBest : -1;
    entry.chFocalWrong = joined && ShowsWrongFocal(e) ? 1 : 0;
    return entry;
}

// The pans of a ring's pairs must add up to a full turn; a ring that comes out short or
// long has a photo missing or one too many, which no pair alone shows when the photos
// on both sides of the gap still overlap. The pair with the widest pan is the gap.
// The tolerance leaves room for a focal length a few percent off, which real photos'
// recorded values often are: the ring then closes with a slight misfit, not a gap.
constexpr double kRingTurnTolerance = 36.0;  // degrees, a tenth of a turn

bool RingCloses(JointLog& joints, long columns)
{
    double sum = 0;
    long pairs = 0;
    const tagQLPROC_JOINT* widest = nullptr;
    for (unsigned long i = 0; const tagQLPROC_JOINT* joint = joints.At(i); ++i) {
        if (!joint->chJoined)
            continue;
        sum += joint->dbPan;
        ++pairs;
        if (!widest || std::fabs(joint->dbPan) > std::fabs(widest->dbPan))
            widest = joint;
    }
    if (pairs != columns || std::fabs(std::fabs(sum) - 360.0) <= kRingTurnTolerance)
        return true;
    joints.Refuse(widest->wFstImg, widest->wSndImg, QLDEF_CAUSE_RING_OPEN);
    return false;
}

}  // namespace

int CStitchManager::FirstRecordChanged(int step) const
{
    const long c = long(m_dwHorNoOfImg);
    if (step < 0 || step >= Count() || c <= 0)
        return -1;
    // A ring's steps turn the whole ring, and its closing step both of its ends.
    if (step == 0 || m_wMergeDir == QLDEF_360)
        return 0;
    const long i = step - 1;
    const long r = i / c;
    const long j = i % c;
    if (j == c - 1)
        return int(r * c);  // the first image of the row above
    if (r == 0)
        return int(j);  // the left neighbour
    // The upper-left neighbour, whose corner colour table the colour optimisation sets.
    return int((r - 1) * c + j);
}

double CStitchManager::MergeMaxRoll() const
{
    return std::min(3.0, 9.0 / double(std::max(long(m_dwHorNoOfImg), long(m_dwVerNoOfImg))));
}

int CStitchManager::MergeSequential(unsigned long* outDib, int step,
                                    QLPROC_PREVIEW_CALLBACK callback, unsigned short progress,
                                    unsigned short stepSize)
{
    if (!m_ppParamBox || !outDib)
        return QLPROC_ERR_ARGUMENT;
    const long c = long(m_dwHorNoOfImg);
    const bool ring = m_wMergeDir == QLDEF_360;
    // Step 0 exists only to close a ring of at least two images; every other stitch
    // (a single image included) starts at step 1.
    if (step < 0 || step >= Count() || (step == 0 && (!ring || c < 2)))
        return QLPROC_ERR_ARGUMENT;

    const SavedCropState saved = SavedCropState::Save(m_state);
    const int slot = step % 2;
    CDib* target = SlotRenderer(slot, m_wMapping);
    if (!target)
        return m_ppMergeDib[slot] ? QLPROC_ERR_ARGUMENT : QLPROC_ERR_MEMORY;

    const unsigned short half = stepSize / 2;
    auto* pass = new PassObjects{
        CMergeTwo(m_wMergeDir, MergeMaxRoll()),
        CMergeAll(m_ppParamBox, target, m_dwHorNoOfImg, m_dwVerNoOfImg, m_wShootingMode,
                  m_wMapping, m_wMergeDir, &m_dbFocalLength, m_chAdjust, CSize(0, 0), &m_state)};
    double d[kParams] = {0, 0, 0, 0, 0, 0};
    CParamBox** pair = pass->pair;
    CMergeTwo& registrar = pass->registrar;
    registrar.m_bKeepRefused = m_state.keepRefused;

    // Every pair that got as far as the evidence is logged, joined or refused.
    auto logRegistration = [&](CParamBox* first, CParamBox* second, int result) {
        if (result != QLPROC_OK && result != QLPROC_ERR_ARGUMENT)
            return;
        const bool joined = result == QLPROC_OK && !registrar.m_bRefused;
        m_state.joints.Log(JointEntry(IndexOf(first, c), IndexOf(second, c),
                                      registrar.m_evidence, joined,
                                      joined ? d[1] * 180.0 / M_PI : 0.0));
    };
    // The registration of a pair, from its search made ahead when there is one.
    auto registerAuto = [&](const StepPair& p, int refSlot, unsigned short span) {
        pair[0] = p.first;
        pair[1] = p.second;
        SetUpRegistrar(registrar, pair, p.pairDir);
        std::unique_ptr<PairSearchOutcome> ahead = TakeSearchAhead(registrar.SearchInputs());
        const int result = registrar.GetMergeAuto(refSlot, d, callback, progress, span, nullptr,
                                                  m_state.rectCrop, ahead.get());
        logRegistration(p.first, p.second, result);
        return result;
    };
    auto registerPair = [&](const StepPair& p, int refSlot, const CPoint& ref,
                            unsigned short span) {
        p.second->SetRefArrangeInfo(ref, refSlot);
        return registerAuto(p, refSlot, span);
    };

    SearchAhead(step);
    const std::vector<StepPair> pairs = PairsOfStep(step);
    int code = QLPROC_OK;
    if (step == 0) {
        // Closing the ring: the last image against image 0.
        pairs[0].first->SetRefArrangeInfo(CPoint(0, 0), 1);
        code = registerAuto(pairs[0], 1, half);
        d[0] = d[2] = 0;
    } else {
        const long i = step - 1;
        const long r = i / c;
        const long j = i % c;
        if (j == c - 1) {
            // The first image of the next row, against the first image of this one.
            code = registerPair(pairs[0], 0, CPoint(0, int(r)), half);
            d[1] = 0;
            if (m_wMergeDir == QLDEF_2DIM)
                d[2] = 0;
        } else if (r == 0) {
            code = registerPair(pairs[0], 0, CPoint(int(j), 0), half);
            if (code == QLPROC_OK) {
                d[0] = 0;
                if (ring) {
                    d[2] = 0;
                    if (j == c - 2 && !RingCloses(m_state.joints, c) && !m_state.keepRefused)
                        code = QLPROC_ERR_ARGUMENT;
                    else if (j == c - 2)
                        Optimize360(d);
                }
            }
        } else {
            CParamBox* current = pairs[1].second;
            code = registerPair(pairs[0], 0, CPoint(int(j), int(r)), 0);
            if (code == QLPROC_OK)
                code = registerPair(pairs[1], 1, CPoint(int(j + 1), int(r - 1)), half);
            if (code == QLPROC_OK) {
                Optimize3(current);
                if (!Optimize2(current))
                    code = QLPROC_ERR_GEOMETRY;
                else
                    OptimizeColor(current);
            }
            if (code == QLPROC_OK)
                d[0] = d[1] = d[2] = 0;
        }
    }

    const unsigned short reached = static_cast<unsigned short>(progress + half);
    const bool go = Continue(callback, reached, m_state.rectCrop);
    if (code == QLPROC_OK && !go)
        code = QLPROC_ERR_CANCELLED;
    if (code == QLPROC_OK) {
        AddParams(m_pdbModifyParam, d, 1.0);
        double correction[kParams];
        GetCorrection(correction);
        if (m_bReusePreviews) {
            m_previewMemo.Allow(FirstRecordChanged(step), FirstRecordChanged(step + 1));
            pass->composer.m_pPreviewMemo = &m_previewMemo;
        } else {
            m_previewMemo.Clear();
        }
        pass->composer.m_pOutlineMemo = &m_outlineMemo;
        code = pass->composer.GetMergeAllImg(step, m_sizeOrg, callback, reached, half,
                                             correction);
        if (code != QLPROC_OK)
            AddParams(m_pdbModifyParam, d, -1.0);
    }
    delete pass;
    // Searches made ahead serve only the steps of this merge.
    if (code != QLPROC_OK || step == Count() - 1)
        m_searchesAhead.clear();
    if (code != QLPROC_OK) {
        m_previewMemo.Clear();
        FreeDib(slot);
        saved.Restore(m_state);
        return code;
    }
    m_nCurDib = slot;
    *outDib = target->m_hDib;
    return QLPROC_OK;
}

int CStitchManager::ChangeMapping(unsigned long* outDib, unsigned short mapping,
                                  signed char* outWide, QLPROC_PROGRESS_CALLBACK callback)
{
    if (!m_ppParamBox || !outDib)
        return QLPROC_ERR_ARGUMENT;
    const SavedCropState saved = SavedCropState::Save(m_state);
    // The records and the projection change: no later preview starts from a kept one.
    m_previewMemo.Clear();
    const int slot = (m_nCurDib + 1) % 2;
    CDib* target = SlotRenderer(slot, mapping);
    if (!target)
        return QLPROC_ERR_MEMORY;

    CParamBox** backup = BackupRecords();
    if (!backup) {
        FreeDib(slot);
        return QLPROC_ERR_MEMORY;
    }
    double correction[kParams];
    GetCorrection(correction);
    int code;
    {
        CMergeAll composer(m_ppParamBox, target, m_dwHorNoOfImg, m_dwVerNoOfImg,
                           m_wShootingMode, mapping, m_wMergeDir, &m_dbFocalLength, m_chAdjust,
                           m_sizeMid, &m_state);
        signed char wide = 0;
        const unsigned short start = 1, span = 100;
        code = composer.ChangeMergeAllImg(Count() - 1, m_sizeOrg, outWide ? outWide : &wide,
                                          callback, start, span, correction);
    }
    if (code != QLPROC_OK) {
        FreeDib(slot);
        RestoreRecords(backup);
        DeleteBackup(backup);
        saved.Restore(m_state);
        return code;
    }
    DeleteBackup(backup);
    *outDib = target->m_hDib;
    m_nCurDib = slot;
    m_wMapping = mapping;
    return QLPROC_OK;
}

int CStitchManager::MergeModify(unsigned long* outDib, unsigned short first,
                                unsigned short second, unsigned short kind,
                                const tagTWO_POINTS_PACK* pack,
                                QLPROC_PROGRESS_CALLBACK callback)
{
    const int n = Count();
    if (!m_ppParamBox || !outDib || !pack || first >= n || second >= n || first == second)
        return QLPROC_ERR_ARGUMENT;
    const long c = long(m_dwHorNoOfImg);
    const long ra = first / c, ca = first % c;
    const long rb = second / c, cb = second % c;
    const bool ringJoint = m_wMergeDir == QLDEF_360 && second < first;
    // Slot of the second record that holds this joint.
    const int s = ringJoint ? 1 : (rb >= 1 && cb >= 1 && ra == rb - 1) ? 1 : 0;
    CParamBox* recordA = m_ppParamBox[first];
    CParamBox* recordB = m_ppParamBox[second];
    // Only a joint that was registered can be corrected: the second image (the first
    // for the ring's closing joint) must refer to the other one. Anything else would
    // make an image refer to a later one and the references run in a circle.
    const CPoint* link = ringJoint ? recordA->m_ppRefArrange[1] : recordB->m_ppRefArrange[s];
    const CPoint linked = ringJoint ? CPoint(int(cb), int(rb)) : CPoint(int(ca), int(ra));
    if (!link || !(*link == linked) || !recordB->m_ppLcGeometry[s] ||
        !recordB->m_ppLcGeometry[s]->GetParam())
        return QLPROC_ERR_ARGUMENT;

    const unsigned short start = 0, span = 50;
    m_previewMemo.Clear();
    const SavedCropState savedCrop = SavedCropState::Save(m_state);
    const SavedQuads savedQuads(m_state, m_wMergeDir == QLDEF_360 ? n + 1 : n);
    const int previous = m_nCurDib;
    const int slot = (m_nCurDib + 1) % 2;
    CDib* target = SlotRenderer(slot, m_wMapping);
    if (!target)
        return QLPROC_ERR_MEMORY;
    CParamBox** backup = BackupRecords();
    if (!backup) {
        FreeDib(slot);
        return QLPROC_ERR_MEMORY;
    }
    double savedParams[kParams];
    std::copy(m_pdbModifyParam, m_pdbModifyParam + kParams, savedParams);

    const double maxRoll = std::min(5.0, 15.0 / double(std::max(c, long(m_dwVerNoOfImg))));
    auto* pass = new PassObjects{
        CMergeTwo(m_wMergeDir, maxRoll),
        CMergeAll(m_ppParamBox, target, m_dwHorNoOfImg, m_dwVerNoOfImg, m_wShootingMode,
                  m_wMapping, m_wMergeDir, &m_dbFocalLength, m_chAdjust, m_sizeMid, &m_state)};

    // Everything this call changed goes back: records, parameters, globals, panorama.
    auto undo = [&](int code) {
        delete pass;
        RestoreRecords(backup);
        DeleteBackup(backup);
        std::copy(savedParams, savedParams + kParams, m_pdbModifyParam);
        FreeDib(slot);
        m_nCurDib = previous;
        savedCrop.Restore(m_state);
        savedQuads.Restore(m_state);
        return code;
    };

    double d[kParams] = {0, 0, 0, 0, 0, 0};
    double o[kParams] = {0, 0, 0, 0, 0, 0};
    JointComponents taken;
    const double* g = recordB->m_ppLcGeometry[s]->GetParam();
    unsigned short pairDir = 0;
    if (ringJoint) {
        taken.take[1] = true;
    } else {
        recordB->SetRefArrangeInfo(CPoint(int(ca), int(ra)), s);
        taken = ComponentsOf(m_wMergeDir, rb, cb);
        pairDir = ra < rb ? 1 : 0;
    }
    for (int i = 0; i < 3; ++i)
        if (taken.take[i])
            d[i] = g[i];
    AddParams(m_pdbModifyParam, d, -1.0);

    pass->pair[0] = recordA;
    pass->pair[1] = recordB;
    SetUpRegistrar(pass->registrar, pass->pair, pairDir);
    int code = pass->registrar.GetMergeModify(s, kind, pack, callback, start, span, o);
    if (ringJoint)
        o[0] = o[2] = 0;
    const bool go = Continue(callback, 50);
    if (code == QLPROC_OK && !go)
        code = QLPROC_ERR_CANCELLED;
    if (code != QLPROC_OK)
        return undo(code);

    // The later images follow the corrected joint through their references.
    auto slotOf = [c](long i) { return (i / c > 0 && i % c > 0) ? 1 : 0; };
    int last = second;
    for (long i = second + 1; i < n; ++i) {
        CParamBox* record = m_ppParamBox[i];
        const int si = slotOf(i);
        CParamBox* ref = ReferenceOf(record, si);
        CGeometry* local = record->m_ppLcGeometry[si];
        if (!ref || record->m_nMerged != 1 || !ref->m_pWlGeometry || !local ||
            !record->m_pWlGeometry)
            break;
        if (m_wShootingMode == QLDEF_SHOOT_PAN && m_wMergeDir == QLDEF_2DIM)
            record->m_pWlGeometry->Multiply(local, ref->m_pWlGeometry, QLDEF_2DIM);
        else if (m_wShootingMode == QLDEF_SHOOT_PAN)
            record->m_pWlGeometry->Multiply2(local, ref->m_pWlGeometry);
        else
            record->m_pWlGeometry->Multiply(local, ref->m_pWlGeometry, 0);
        ++last;
    }

    for (long i = 1; i < n; ++i) {
        CParamBox* record = m_ppParamBox[i];
        if (!record->m_ppRefArrange[slotOf(i)] || record->m_nMerged != 1)
            break;
        if (i / c > 0 && i % c > 0) {
            Optimize3(record);
            if (!Optimize2(record))
                return undo(QLPROC_ERR_GEOMETRY);
            OptimizeColor(record);
        }
    }

    if (m_wMergeDir == QLDEF_360 &&
        (second == n - 1 || m_ppParamBox[n - 1]->m_pWlGeometry != nullptr))
        Optimize360(nullptr);

    for (int i = 0; i < 3; ++i)
        if (taken.take[i])
            d[i] = o[i];
    AddParams(m_pdbModifyParam, d, 1.0);

    double correction[kParams];
    GetCorrection(correction);
    signed char wide = 0;
    code = pass->composer.ChangeMergeAllImg(last, m_sizeOrg, &wide, callback, span, span,
                                            correction);
    if (code != QLPROC_OK)
        return undo(code);

    m_nCurDib = slot;
    // Refused at the very end, the joint is still refused: the panorama shown before
    // stays the current one.
    if (!Continue(callback, 98))
        return undo(QLPROC_ERR_CANCELLED);
    // The user's points placed the pair, whatever the automatic registration found.
    m_state.joints.Accept(first, second);
    delete pass;
    DeleteBackup(backup);
    *outDib = target->m_hDib;
    return QLPROC_OK;
}

int CStitchManager::StoreMergeImg(tagRECT crop, unsigned short /*mapping*/, tagSIZE size,
                                  char* path, QLPROC_PROGRESS_CALLBACK callback,
                                  float* outAngle)
{
    if (!path)
        return QLPROC_ERR_ARGUMENT;
    return RenderOriginal(crop, size, callback, outAngle, [&](CDib& panorama) {
        return panorama.StoreDIB(CString(path)) ? QLPROC_OK : QLPROC_ERR_WRITE;
    });
}

int CStitchManager::HandMergeImg(tagRECT crop, tagSIZE size, QLPROC_PANORAMA_CALLBACK take,
                                 void* user, QLPROC_PROGRESS_CALLBACK callback, float* outAngle)
{
    if (!take)
        return QLPROC_ERR_ARGUMENT;
    return RenderOriginal(crop, size, callback, outAngle, [&](CDib& panorama) {
        const DibRows rows = LockDibRows(panorama);
        const bool taken = rows.valid() && take(rows.bits, rows.stride, (unsigned long)rows.width,
                                                (unsigned long)rows.height, user) != 0;
        panorama.UnlockDibHandle();
        return taken ? QLPROC_OK : QLPROC_ERR_WRITE;
    });
}

int CStitchManager::RenderOriginal(tagRECT crop, tagSIZE size, QLPROC_PROGRESS_CALLBACK callback,
                                   float* outAngle, const std::function<int(CDib&)>& keep)
{
    // The full-size render reads the placement of the current preview panorama.
    if (!m_ppParamBox || !outAngle || m_nCurDib < 0 || !m_ppMergeDib[m_nCurDib])
        return QLPROC_ERR_ARGUMENT;
    if (size.cx <= 0 || size.cy <= 0 || crop.right < crop.left || crop.bottom < crop.top)
        return QLPROC_ERR_ARGUMENT;
    CDib* renderer = NewRenderer(m_wMapping);
    if (!renderer)
        return QLPROC_ERR_MEMORY;
    const CRect prevRect = m_ppMergeDib[m_nCurDib]->m_rectPlace;
    double correction[kParams];
    GetCorrection(correction);
    CSize angles(0, 0);
    int code;
    {
        CMergeAll composer(m_ppParamBox, renderer, m_dwHorNoOfImg, m_dwVerNoOfImg,
                           m_wShootingMode, m_wMapping, m_wMergeDir, &m_dbFocalLength,
                           m_chAdjust, CSize(0, 0), &m_state);
        code = composer.GetMergeStoreImg(CRect(crop), CSize(size), m_sizeOrg, prevRect, &angles,
                                         correction, callback);
    }
    if (code != QLPROC_OK) {
        delete renderer;
        return code;
    }
    const bool fullRing = m_wMergeDir == QLDEF_360 && crop.left == m_state.rectCrop.left &&
                          crop.right == m_state.rectCrop.right;
    *outAngle = fullRing ? 360.0f : float(angles.cx);
    const int kept = keep(*renderer);
    delete renderer;
    return kept;
}
