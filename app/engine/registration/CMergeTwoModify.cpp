// Registration of a pair from the corresponding points the user placed.
#include <cmath>
#include <memory>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CGmtyAffine.h"
#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"
#include "registration/BorrowedDib.h"
#include "registration/CExpntManager.h"
#include "registration/CMergeTwo.h"
#include "registration/LocalModelRules.h"
#include "registration/UserJoints.h"

namespace {

// The first number is how many parameter indexes follow: {2, 1, 3} fits parameters 1 and 3 and
// leaves the others alone.
int kParallelSet[] = {4, 2, 3, 4, 5};
int kScanSet[] = {3, 2, 3, 4};
int kRingSet[] = {2, 1, 4};
int kRowJointSet[] = {2, 1, 3};     // pan and horizontal shift
int kColumnJointSet[] = {2, 0, 4};  // tilt and vertical shift

constexpr double kMaxJointRotation = 40.0;  // degrees

// The search reports through the preview-callback form; the joint's caller gave a
// percentage callback. The engine runs one registration at a time, so one slot holds
// the callback being forwarded.
QLPROC_PROGRESS_CALLBACK g_forwardedProgress = nullptr;

// Only the percentage is passed on. Without a callback the answer is 1, the go-ahead, so a null
// progress never stops the search.
signed char ForwardProgress(unsigned short percent, unsigned long, unsigned short,
                            tagPOINT**, tagRECT, unsigned short, unsigned short,
                            unsigned long, unsigned long)
{
    return g_forwardedProgress ? g_forwardedProgress(percent) : 1;
}

// Puts the former callback back on every way out of the block, early returns included, so the slot
// does not keep a pointer from a finished call.
class ForwardedProgressScope {
public:
    explicit ForwardedProgressScope(QLPROC_PROGRESS_CALLBACK callback)
        : m_saved(g_forwardedProgress)
    {
        g_forwardedProgress = callback;
    }
    ~ForwardedProgressScope() { g_forwardedProgress = m_saved; }

private:
    QLPROC_PROGRESS_CALLBACK m_saved;
};

// The size of the frame the user's points are measured in: that of the record's geometry in slot
// 0, or the image's own while there is none.
CSize LocalSizeOr(const CParamBox* record, const CSize& fallback)
{
    const CGeometry* g = record->m_ppLcGeometry[0];
    return g ? g->GetDimensions() : fallback;
}

}  // namespace

// Reads the joints, lets the search start from them, fits what the kind calls for and stores the
// geometry in the second record. The result needs room for six doubles and is written only on
// success.
int CMergeTwo::GetMergeModify(const int& slot, const unsigned short& kind,
                              const tagTWO_POINTS_PACK* pack,
                              QLPROC_PROGRESS_CALLBACK progress,
                              const unsigned short& start, const unsigned short& span,
                              double* result)
{
    CParamBox* first = m_ppParamBox[0];
    CParamBox* second = m_ppParamBox[1];
    const bool scan = IsScan();

    CTwoPointList matches;
    CTwoPointList users;
    std::unique_ptr<CGeometry> initial;
    {
        // The images are borrowed for this block alone. The search is declared after them and so
        // is destroyed first, while the images it was given are still held.
        BorrowedDib firstDib(first->m_hDib);
        BorrowedDib secondDib(second->m_hDib);
        if (firstDib.IsEmpty() || secondDib.IsEmpty())
            return QLPROC_ERR_ARGUMENT;
        CTwoPointList joints;
        joints.m_sizeFst = LocalSizeOr(first, firstDib.Size());
        joints.m_sizeSnd = LocalSizeOr(second, secondDib.Size());
        // Pairs that cannot determine the fit would give a geometry of NaNs.
        if (!ReadUserJoints(pack, kind, joints) || !JointsDetermineFit(joints, kind))
            return QLPROC_ERR_ARGUMENT;
        // Every pair goes to the fit; a single pair, like the fallback's, is read as a
        // displacement (see AppendDisplacementHint).
        matches.m_sizeFst = users.m_sizeFst = joints.m_sizeFst;
        matches.m_sizeSnd = users.m_sizeSnd = joints.m_sizeSnd;
        if (kind == JOINT_ALL_PAIRS)
            matches = joints;
        else
            AppendDisplacementHint(joints, matches);
        // This list is kept apart from the one the search works on, because the fallback placement
        // further down needs the user's own displacement.
        AppendDisplacementHint(joints, users);

        if (kind == JOINT_ALL_PAIRS) {
            // A trial fit, used only to measure the roll the joints imply; its geometry is then
            // dropped. The sine is b over the length of (a, b): a = 0.8 and b = 0.6 give about 37
            // degrees and pass, equal values give 45 and are refused with the rotation error. If
            // both are zero the quotient is NaN, which the finite test catches.
            CGmtyAffine similarity;
            if (scan)
                similarity.SetDimensions(joints.m_sizeSnd, joints.m_sizeSnd,
                                         joints.m_sizeFst, 4);
            else
                similarity.SetDimensions(joints.m_sizeFst, nullptr);
            if (!similarity.EstParam(joints, nullptr))
                return QLPROC_ERR_ARGUMENT;
            const double a = similarity.GetAffine()[0];
            const double b = similarity.GetAffine()[1];
            const double angle = std::asin(b / std::sqrt(a * a + b * b));
            if (!std::isfinite(angle))
                return QLPROC_ERR_ARGUMENT;
            if (std::fabs(RADtoDEG(-angle)) > kMaxJointRotation)
                return QLPROC_ERR_ROTATION;
        }

        if (m_wShootingMode == QLDEF_SHOOT_PAN)
            initial = std::make_unique<CGmtyRole>();
        else
            initial = std::make_unique<CGeometry>();
        CSize searchSize = first->m_sizeMid;
        std::unique_ptr<CExpntManager> search(
            NewSearch(firstDib.get(), secondDib.get(), &searchSize, kind));
        if (!search)
            return QLPROC_ERR_ARGUMENT;
        ForwardedProgressScope forward(progress);
        // The list goes in as the user's hint or pairs and is read again below for the fit.
        // Results 0 and 1 carry on, while 2 and above go back to the caller unchanged.
        const int found =
            search->GetExpntList(initial.get(), &matches, ForwardProgress, start, span, nullptr);
        if (found >= 2)
            return found;
    }

    const unsigned short position = static_cast<unsigned short>(start + span / 2);
    if (progress && !progress(position))
        return QLPROC_ERR_CANCELLED;

    CGeometry local;
    SetUpLocal(local, *initial);
    // With fewer than three matches nothing is fitted, and the geometry stays as SetUpLocal left
    // it.
    if (kind == JOINT_FIRST_AND_MATCHES && matches.GetCount() >= 3) {
        if (m_wShootingMode == QLDEF_SHOOT_PAN) {
            if (m_wMergeDir == QLDEF_360)
                local.EstParam2(matches, kRingSet);
            else if (m_wMergeDir == QLDEF_2DIM)
                local.EstParam(matches, nullptr);
            else
                ChooseLocalModel(local, *initial, matches, kJointModelRules);
        } else {
            local.EstParam(matches, scan ? kScanSet : kParallelSet);
        }
    } else if (kind == JOINT_ALL_PAIRS) {
        // The order of the tests matters: a full ring takes its own set whatever the shooting
        // mode, and a scan takes its set before the merge direction is asked. What is left, such
        // as a two-dimensional arrangement, is fitted without a restricting set.
        if (m_wMergeDir == QLDEF_360)
            local.EstParam2(matches, kRingSet);
        else if (scan)
            local.EstParam(matches, kScanSet);
        else if (m_wMergeDir == QLDEF_HDIR)
            local.EstParam(matches, kRowJointSet);
        else if (m_wMergeDir == QLDEF_VDIR)
            local.EstParam(matches, kColumnJointSet);
        else
            local.EstParam(matches, nullptr);
    }
    // The fit is made relative to the search's geometry, so the two are joined before the check,
    // which has to judge the whole placement.
    ComposeWithInitial(local, *initial);
    if (!CheckMergeTwoParam(&local))
        ReplaceByNoCoPoints(local, &users);

    // From here the list serves as the seam warp's pairs, so it may be emptied only after the
    // fallback has read it. Kinds other than JOINT_FIRST_AND_MATCHES hand over an empty list,
    // which replaces the pairs of an earlier registration in this slot.
    users.RemoveAll();
    if (kind == JOINT_FIRST_AND_MATCHES) {
        users.m_sizeFst = first->m_sizeMid;
        users.m_sizeStep = matches.m_sizeStep;
        matches.CreateMoveSndList(0, initial.get(), &users, 3);
    }
    second->SetWarpPntList(&users, slot);

    ResizeToRecords(local);
    if (!StoreAndAdjust(local, slot)) {
        // When storing fails, the three rotations in the record's geometry are set to zero; its
        // other parameters are left, and the caller's result stays unwritten.
        CGeometry* stored = second->m_ppLcGeometry[slot];
        for (int i = 0; i < 3; ++i)
            stored->SetParamAt(i, 0.0);
        return QLPROC_ERR_ARGUMENT;
    }

    // Only the rotations, parameters 0 to 2, are reported. The last three places are zeroed even
    // where a shift was fitted, since the shifts stay in the geometry.
    for (int i = 0; i < 3; ++i) {
        result[i] = local.GetParamAt(i);
        result[i + 3] = 0;
    }
    return QLPROC_OK;
}
