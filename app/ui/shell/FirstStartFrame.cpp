#include "FirstStartFrame.h"

#include <algorithm>

namespace {

// The designed frame grows, in its own proportions, to two thirds of the screen each way at the
// most, which leaves room for other windows beside the photos.
constexpr double kShare = 2.0 / 3.0;

}  // namespace

QSize FirstStartFrameSize(const QSize& designed, const QRect& available)
{
    if (available.isEmpty() || designed.isEmpty())
        return designed;
    const double scale = std::min(available.width() * kShare / designed.width(),
                                  available.height() * kShare / designed.height());
    const QSize grown = scale > 1 ? QSize(int(designed.width() * scale), int(designed.height() * scale)) : designed;
    return grown.boundedTo(available.size());
}
