// Coordinates scaled by a fraction the way the application moves between a preview panorama
// and the full-size one: truncated, plus one whenever the fraction is not whole, so that a
// scaled size never comes out short. A fraction with a zero term leaves values as they are.
#pragma once

#include "WinTypes.h"

int ScaleByFraction(int x, int numerator, int denominator);

// The corner scaled, and the size scaled apart from it.
tagRECT ScaleRectByFraction(const tagRECT& rect, int numerator, int denominator);

// Shifts the rectangle, keeping its size, into 0..width x 0..height; a rectangle larger than
// that keeps its left and top edge at 0.
tagRECT ShiftRectInto(tagRECT rect, int width, int height);
