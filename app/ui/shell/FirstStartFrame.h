// The size of the main window at a first start: the designed frame where the screen is small,
// the designed frame enlarged on a larger screen, never more than the screen shows.
#pragma once

#include <QRect>
#include <QSize>

QSize FirstStartFrameSize(const QSize& designed, const QRect& available);
