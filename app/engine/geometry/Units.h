// Unit conversions between degrees and radians, and between 35 mm focal lengths and
// units of the image diagonal (43.26 mm, the diagonal of the 36 x 24 mm frame).
#pragma once

constexpr double QL_PI = 3.141592653589793;

inline double DEGtoRAD(double d) { return (d / 180.0) * QL_PI; }
inline double RADtoDEG(double r) { return (180.0 * r) / QL_PI; }
inline double FL35toIMG(double f) { return f / 43.26; }
inline double IMGtoFL35(double v) { return 43.26 * v; }
