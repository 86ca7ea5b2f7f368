// The overlap test a correction passes before it goes to the engine.
#include "CQLTModifyDialogCtrl.h"

#include <QRectF>

#include <algorithm>

bool CQLTModifyDialogCtrl::check_overlap_twoPoints(const QSizeF& size1, const QSizeF& size2, bool vertical,
                                                   const QPointF& p1, const QPointF& p2)
{
    // Where photograph 2's corner lies in photograph 1, x to the right and y downward.
    const float dx = float(p1.x() - p2.x());
    const float dy = float(p1.y() - p2.y());
    const float w1 = float(size1.width()), h1 = float(size1.height());
    const float w2 = float(size2.width()), h2 = float(size2.height());
    const float left = std::max(0.0f, dx), right = std::min(w1, dx + w2);
    const float top = std::max(0.0f, dy), bottom = std::min(h1, dy + h2);
    // An empty intersection has no width and no height; a value that is not a number fails
    // every comparison below.
    const bool empty = !(right > left && bottom > top);
    const float width = empty ? 0 : right - left;
    const float height = empty ? 0 : bottom - top;
    const float minW = std::min(w1, w2);
    const float minH = std::min(h1, h2);
    if (!vertical)
        return dx >= 0 && 10 * width >= minW && 10 * width <= 8 * minW && 10 * height >= minH;
    return dy >= 0 && 10 * height >= minH && 10 * height <= 8 * minH && 10 * width >= minW;
}

bool CQLTModifyDialogCtrl::check_overlap_semiauto(const QSizeF& size1, const QSizeF& size2, bool vertical,
                                                  const QList<qlt_STwoPoints>& records)
{
    // p1 - p2 with p2 negated is the sum of the record's points, the placement the user made
    // (the record is (dx, dy, 0, 0)).
    const qlt_STwoPoints& r = records.first();
    return check_overlap_twoPoints(size1, size2, vertical, QPointF(r.x1, r.y1), QPointF(-r.x2, -r.y2));
}

bool CQLTModifyDialogCtrl::check_overlap_manual(const QSizeF& size1, const QSizeF& size2, bool vertical,
                                                const QList<qlt_STwoPoints>& records)
{
    return std::all_of(records.begin(), records.end(), [&](const qlt_STwoPoints& r) {
        return check_overlap_twoPoints(size1, size2, vertical, QPointF(r.x1, r.y1), QPointF(r.x2, r.y2));
    });
}

bool CQLTModifyDialogCtrl::checkOverlap(const QSizeF& size1, const QSizeF& size2, bool vertical, int jointKind,
                                        const QList<qlt_STwoPoints>& records)
{
    if (records.isEmpty())
        return false;
    switch (jointKind) {
    case kPlacementAdjusted:
    case kPlacementAsMade: return check_overlap_semiauto(size1, size2, vertical, records);
    case kCorrespondingPoints: return check_overlap_manual(size1, size2, vertical, records);
    default: return false;
    }
}
