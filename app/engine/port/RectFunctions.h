// Win32 rectangle arithmetic. A rectangle is inverted when right < left or
// bottom < top, and non-empty when left < right and top < bottom.
#pragma once

#include "WinTypes.h"

// out may be one of the inputs.
int IntersectRect(tagRECT* out, const tagRECT* a, const tagRECT* b);
int UnionRect(tagRECT* out, const tagRECT* a, const tagRECT* b);
