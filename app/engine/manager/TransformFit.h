// The 3x3 transform X that best satisfies I_k * X = W_k for several pairs (I_k, W_k) of
// row-major 3x3 matrices, by unit-weight linear least squares in single precision: the
// common whole transform that two or more chains of pair transforms predict for one
// image.
#pragma once

// False (out untouched) when the system is singular or count is below 1.
bool FitCommonTransform(const double* const* inverses, const double* const* targets,
                        int count, double* out);
