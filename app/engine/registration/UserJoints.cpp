/*
 * Turns a memory block of packed integer coordinates into a list of point pairs, then answers
 * questions about that list: the displacement of its first pair, and whether its pairs are enough
 * for a fit.
 */
#include "registration/UserJoints.h"

#include <cstdint>
#include <cstring>

#include "geometry/CTwoPointList.h"
#include "GlobalMemory.h"

namespace {

constexpr unsigned long kRecordBytes = 16;

// Comparing with the head alone is enough: if any two points differ, at least one of them differs
// from the head's.
bool HasTwoDistinct(const CTwoPointList& list, bool firstPoints)
{
    POSITION pos = list.GetHeadPosition();
    if (!pos)
        return false;
    const CTwoPoint<int>* head = list.NextRecord(pos);
    const CPoint anchor = firstPoints ? head->m_ptFst : head->m_ptSnd;
    while (pos) {
        const CTwoPoint<int>* r = list.NextRecord(pos);
        if ((firstPoints ? r->m_ptFst : r->m_ptSnd) != anchor)
            return true;
    }
    return false;
}

}  // namespace

bool ReadUserJoints(const tagTWO_POINTS_PACK* pack, unsigned short kind, CTwoPointList& list)
{
    if (kind < JOINT_FIRST_AND_MATCHES || kind > JOINT_SHIFT_ONLY)
        return false;
    if (!pack || pack->dwCount == 0 || pack->hPoints == 0)
        return false;
    const unsigned long count = kind == JOINT_ALL_PAIRS ? pack->dwCount : 1;
    // Dividing the size avoids the overflow that count * 16 could cause; 40 bytes hold two whole
    // records, so a count of 3 is refused.
    if (GlobalSize(pack->hPoints) / kRecordBytes < count)
        return false;
    const auto* block = static_cast<const unsigned char*>(GlobalLock(pack->hPoints));
    for (unsigned long i = 0; i < count; ++i) {
        int32_t v[4];
        std::memcpy(v, block + i * kRecordBytes, sizeof v);
        auto* pair = new CTwoPoint<int>;
        pair->m_ptFst = CPoint(v[0], v[1]);
        pair->m_ptSnd = CPoint(v[2], v[3]);
        list.AddTail(pair);
    }
    return true;
}

void AppendDisplacementHint(const CTwoPointList& users, CTwoPointList& hint)
{
    const CTwoPoint<int>* pair = users[0];
    if (!pair)
        return;
    auto* record = new CTwoPoint<int>;
    record->m_ptFst = CPoint(0, 0);
    // First (100, 40) and second (10, 42) give the hint (90, -2).
    record->m_ptSnd = pair->m_ptFst - pair->m_ptSnd;
    hint.AddTail(record);
}

bool JointsDetermineFit(const CTwoPointList& list, unsigned short kind)
{
    if (kind != JOINT_ALL_PAIRS)
        return list.GetCount() >= 1;
    return list.GetCount() >= 2 && HasTwoDistinct(list, true) && HasTwoDistinct(list, false);
}
