// The seam-warp switch: a process global with a fixed initial value that nothing in
// the engine changes (tests may).
#pragma once

// Non-zero: images are bent at their seams before they are drawn.
extern unsigned char WARP;
