/*
 * Holds the single definition of the seam-warp switch, initially on.
 */
#include "composition/WarpTunable.h"

unsigned char WARP = 1;
