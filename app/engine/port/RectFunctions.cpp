/*
 * Computes the overlap and the bounding box of two rectangles, returning 1 with a result, or 0
 * with an all-zero rectangle when there is none or an input is inverted.
 */
#include "port/RectFunctions.h"

#include <algorithm>

namespace {

bool Inverted(const tagRECT& r) { return r.right < r.left || r.bottom < r.top; }
bool NonEmpty(const tagRECT& r) { return r.left < r.right && r.top < r.bottom; }

}  // namespace

int IntersectRect(tagRECT* out, const tagRECT* a, const tagRECT* b)
{
    if (Inverted(*a) || Inverted(*b)) {
        *out = tagRECT{0, 0, 0, 0};
        return 0;
    }
    tagRECT r{std::max(a->left, b->left), std::max(a->top, b->top),
              std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    // Edges that only touch end here: {0,0,10,10} and {10,0,20,10} give left 10 and right 10.
    if (!NonEmpty(r)) {
        *out = tagRECT{0, 0, 0, 0};
        return 0;
    }
    *out = r;
    return 1;
}

int UnionRect(tagRECT* out, const tagRECT* a, const tagRECT* b)
{
    if (Inverted(*a) || Inverted(*b)) {
        *out = tagRECT{0, 0, 0, 0};
        return 0;
    }
    bool fullA = NonEmpty(*a), fullB = NonEmpty(*b);
    if (fullA && fullB) {
        *out = tagRECT{std::min(a->left, b->left), std::min(a->top, b->top),
                       std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
        return 1;
    }
    // The empty one's position is left out: {5,5,5,9} with {0,0,2,2} gives {0,0,2,2}.
    if (fullA || fullB) {
        *out = fullA ? *a : *b;
        return 1;
    }
    *out = tagRECT{0, 0, 0, 0};
    return 0;
}
