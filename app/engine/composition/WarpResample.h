// The scanline resampler of the seam warp with caller-owned scratch, so that the mesh
// passes allocate once per image instead of once per scanline.
#pragma once

#include <cstddef>

class DibView;
struct DibPick;

// Area-averaging resampling of the pixels start..end - 1 of a line of 3-byte pixels
// step bytes apart (step may be negative) through the forward map F (F[k] is the output
// position of input pixel start + k; end - start + 1 entries). Writes end - start - 1
// pixels from out. Reads input pixels 0..end - start + 1 of the segment, never more,
// so the line must hold the pixel at end + 1. inpos needs end - start + 1 doubles.
void ResampleLine(const unsigned char* src, int start, int end, std::ptrdiff_t step,
                  const double* F, unsigned char* out, double* inpos);
// The same with the output pixels outStep bytes apart, for an input gathered apart from
// the image it is written into.
void ResampleLine(const unsigned char* src, int start, int end, std::ptrdiff_t step,
                  const double* F, unsigned char* out, double* inpos, std::ptrdiff_t outStep);

// The pixels of the 24-bit image in a memory handle as the mesh passes read them, seen
// through pick when there is one. False when the block does not hold the image or the
// pick leaves it.
bool OpenWarpSource(unsigned long handle, const DibPick* pick, DibView* view);
