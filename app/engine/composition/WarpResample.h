// The scanline resampler of the seam warp with caller-owned scratch, so that the mesh
// passes allocate once per image instead of once per scanline.
#pragma once

#include <cstddef>

// Area-averaging resampling of the pixels start..end - 1 of a line of 3-byte pixels
// step bytes apart (step may be negative) through the forward map F (F[k] is the output
// position of input pixel start + k; end - start + 1 entries). Writes end - start - 1
// pixels from out. Reads input pixels 0..end - start + 1 of the segment, never more,
// so the line must hold the pixel at end + 1. inpos needs end - start + 1 doubles.
void ResampleLine(const unsigned char* src, int start, int end, std::ptrdiff_t step,
                  const double* F, unsigned char* out, double* inpos);
