// The joints of a merged panorama, found from the engine's placement quads: between each
// photograph merged so far and its left neighbour, then its upper neighbour, in row-major order.
#pragma once

#include "model/QLTypes.h"

#include <QList>

namespace stitchjoints {

// The joints of the record, numbered from 1 in the order found; a photograph whose quad has
// collapsed to a line gets no joint on either side, and the closing joint of a full circle none.
QList<qlt_SJointInfo> make_joints(const qlt_SMergedImg& merged);

// One joint between photographs a and b (numbered from 1): the area between a's right edge and
// b's left edge (horizontal) or a's bottom edge and b's top edge. False when a quad is degenerate
// or missing.
bool add_joint_info(const qlt_SMergedImg& merged, int a, int b, bool horizontal, QList<qlt_SJointInfo>& joints);

// Left and right, and top and bottom, put in order.
void repairRect(Rect& rect);

int maxOf4Values(int a, int b, int c, int d);
int minOf4Values(int a, int b, int c, int d);

}  // namespace stitchjoints
