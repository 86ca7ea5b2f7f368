/*
 * Turns the placement quads of a merge into a numbered list of joint rectangles. make_joints()
 * walks the photos row by row and hands each pair of neighbours to add_joint_info(), which boxes
 * the two edges that meet. A pair that is refused leaves the list as it was, and the walk goes on.
 */
#include "CQLTStitchJoints.h"

#include "qlproc.h"

#include <algorithm>
#include <utility>

namespace stitchjoints {

namespace {

// One collapsed side is enough: the top and bottom edges must have some width and the left and
// right edges some height.
bool IsDegenerate(const tagPOINT* quad)
{
    return quad[QLDEF_LEFTTOP].x == quad[QLDEF_RIGHTTOP].x || quad[QLDEF_LEFTBOTTOM].x == quad[QLDEF_RIGHTBOTTOM].x ||
           quad[QLDEF_LEFTTOP].y == quad[QLDEF_LEFTBOTTOM].y || quad[QLDEF_RIGHTBOTTOM].y == quad[QLDEF_RIGHTTOP].y;
}

const tagPOINT* QuadOf(const qlt_SMergedImg& merged, int photo)
{
    const int count = merged.horNoOfImg * merged.verNoOfImg;
    if (!merged.secImgPlacePtPP || photo < 1 || photo > count)
        return nullptr;
    return merged.secImgPlacePtPP[photo - 1];
}

}  // namespace

int maxOf4Values(int a, int b, int c, int d)
{
    return std::max({a, b, c, d});
}

int minOf4Values(int a, int b, int c, int d)
{
    return std::min({a, b, c, d});
}

void repairRect(Rect& rect)
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

bool add_joint_info(const qlt_SMergedImg& merged, int a, int b, bool horizontal, QList<qlt_SJointInfo>& joints)
{
    const tagPOINT* p = QuadOf(merged, a);
    const tagPOINT* q = QuadOf(merged, b);
    if (!p || !q || IsDegenerate(p) || IsDegenerate(q))
        return false;
    // The two edges that meet: a's right and b's left, or a's bottom and b's top.
    tagPOINT corners[4];
    if (horizontal) {
        corners[0] = p[QLDEF_RIGHTBOTTOM];
        corners[1] = p[QLDEF_RIGHTTOP];
        corners[2] = q[QLDEF_LEFTTOP];
        corners[3] = q[QLDEF_LEFTBOTTOM];
    } else {
        corners[0] = p[QLDEF_LEFTBOTTOM];
        corners[1] = p[QLDEF_RIGHTBOTTOM];
        corners[2] = q[QLDEF_RIGHTTOP];
        corners[3] = q[QLDEF_LEFTTOP];
    }
    qlt_SJointInfo joint;
    joint.firstIndex = a;
    joint.secondIndex = b;
    // Numbered by place in the list, so a refused pair leaves no gap in the numbers.
    joint.stitchCount = int(joints.size()) + 1;
    // The frame is the box around all four corners: with a's right edge at x 100 to 102 and b's
    // left edge at 80 to 82, it runs from 80 to 102.
    joint.frame.top = int16_t(minOf4Values(corners[0].y, corners[1].y, corners[2].y, corners[3].y));
    joint.frame.bottom = int16_t(maxOf4Values(corners[0].y, corners[1].y, corners[2].y, corners[3].y));
    joint.frame.left = int16_t(minOf4Values(corners[0].x, corners[1].x, corners[2].x, corners[3].x));
    joint.frame.right = int16_t(maxOf4Values(corners[0].x, corners[1].x, corners[2].x, corners[3].x));
    repairRect(joint.frame);
    joints.append(joint);
    return true;
}

QList<qlt_SJointInfo> make_joints(const qlt_SMergedImg& merged)
{
    QList<qlt_SJointInfo> joints;
    const int merges = merged.mergeCntNow;
    if (merges <= 0)
        return joints;
    int visited = 0;
    for (int r = 1; r <= merged.verNoOfImg; ++r) {
        for (int c = 1; c <= merged.horNoOfImg; ++c) {
            // Only the photographs merged so far: one more than the joins.
            if (visited++ > merges)
                return joints;
            // Photos are numbered row by row from 1. In a grid 3 wide with 3 joins made, photos 1
            // to 4 are visited and give the joints 1-2, 2-3 and 1-4.
            const int k = (r - 1) * merged.horNoOfImg + c;
            if (c > 1)
                add_joint_info(merged, k - 1, k, true, joints);
            if (r > 1)
                add_joint_info(merged, (r - 2) * merged.horNoOfImg + c, k, false, joints);
        }
    }
    return joints;
}

}  // namespace stitchjoints
