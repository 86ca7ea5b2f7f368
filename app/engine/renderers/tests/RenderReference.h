// A plain reference projection for the renderer tests, written from the geometry of the
// problem rather than from the renderers: for each panorama pixel, the point on the
// sphere, cylinder or plane, carried into the camera by the image's transform, projected
// through the pinhole and sampled bilinearly. It handles the single-size geometries the
// tests build (image, base and reference size equal): panorama pixel (x, y) lies
// (x - w/2, y - h/2) / diagonal sensor units from the image centre, and an angle axis
// spends the same angle per pixel as the image spends from its centre to its edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SyntheticScene.h"
#include "geometry/CGeometry.h"

namespace renderref {

enum class Surface { Sphere, VerticalCylinder, HorizontalCylinder, Plane };

// The numbers of one camera, copied out of a geometry.
struct Camera {
    double T[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double shift[3] = {0, 0, 0};   // translations; the sphere ignores them
    double f = 1;                  // focal length, units of the diagonal
    int w = 0, h = 0;              // image size in pixels
    double cam[4] = {1, 0, 0, 0};  // vertical cylinder's C00, C02, C10, C12
};

inline Camera CameraOf(const CGeometry& g, bool withShift)
{
    Camera c;
    const double* T = g.GetTransform();
    for (int i = 0; i < 9; ++i)
        c.T[i] = T[i];
    if (withShift)
        for (int i = 0; i < 3; ++i)
            c.shift[i] = g.GetParamAt(3 + i);
    c.f = g.GetSnrFocal();
    c.w = g.GetBaseSize().cx;
    c.h = g.GetBaseSize().cy;
    return c;
}

// Where panorama pixel (x, y) looks, as a point of the surface (distance f for the
// curved ones), before the camera's rotation.
inline void SurfacePoint(const Camera& c, Surface s, double x, double y, double p[3])
{
    const double diag = std::hypot(double(c.w), double(c.h));
    const double u = (x - c.w / 2.0) / diag, v = (y - c.h / 2.0) / diag;
    // Angle per sensor unit: the image edge, half a width from the centre, lies at
    // atan(half / f) from the axis.
    const double halfW = c.w / 2.0 / diag, halfH = c.h / 2.0 / diag;
    const double perUnitX = std::atan(halfW / c.f) / halfW;
    const double perUnitY = std::atan(halfH / c.f) / halfH;
    switch (s) {
    case Surface::Sphere: {
        const double lon = u * perUnitX, lat = v * perUnitY;
        p[0] = c.f * std::cos(lat) * std::sin(lon);
        p[1] = c.f * std::sin(lat);
        p[2] = c.f * std::cos(lat) * std::cos(lon);
        break;
    }
    case Surface::VerticalCylinder: {
        const double lon = (c.cam[0] * u + c.cam[1]) * perUnitX;
        p[0] = c.f * std::sin(lon);
        p[1] = v + c.cam[2] * u + c.cam[3];
        p[2] = c.f * std::cos(lon);
        break;
    }
    case Surface::HorizontalCylinder: {
        const double lat = v * perUnitY;
        p[0] = u;
        p[1] = c.f * std::sin(lat);
        p[2] = c.f * std::cos(lat);
        break;
    }
    case Surface::Plane:
        p[0] = u;
        p[1] = v;
        p[2] = c.f;
        break;
    }
}

// Image position (column, row from the top) of a surface point; false behind the camera.
inline bool ImagePosition(const Camera& c, const double p[3], double* col, double* row)
{
    double q[3];
    for (int r = 0; r < 3; ++r)
        q[r] = c.T[3 * r] * p[0] + c.T[3 * r + 1] * p[1] + c.T[3 * r + 2] * p[2] + c.shift[r];
    if (!(q[2] > 0))
        return false;
    const double diag = std::hypot(double(c.w), double(c.h));
    *col = c.f * q[0] / q[2] * diag + c.w / 2.0;
    *row = c.f * q[1] / q[2] * diag + c.h / 2.0;
    return true;
}

enum class Cover : uint8_t { Outside, Edge, Inside };

// The projected panorama over a rectangle of panorama pixels, with each pixel's cover:
// Inside at least `margin` pixels within the sampleable area, Outside at least that far
// beyond it, Edge in between, where renderer and reference may honestly disagree.
struct Panorama {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> bgr;
    std::vector<Cover> cover;

    const uint8_t* pixel(int x, int y) const
    {
        return &bgr[(size_t(y - top) * width + (x - left)) * 3];
    }
    Cover at(int x, int y) const { return cover[size_t(y - top) * width + (x - left)]; }
};

inline Panorama Project(const samples::RgbImage& src, const Camera& c, Surface s, int left,
                        int top, int width, int height, double margin = 1.5)
{
    Panorama out;
    out.left = left;
    out.top = top;
    out.width = width;
    out.height = height;
    out.bgr.assign(size_t(width) * height * 3, 255);
    out.cover.assign(size_t(width) * height, Cover::Outside);
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            double p[3] = {0, 0, 0}, col, row;
            SurfacePoint(c, s, x, y, p);
            if (!ImagePosition(c, p, &col, &row))
                continue;
            // Bilinear needs the pixel to the right and below: columns 0 .. w - 1.
            const double room = std::fmin(std::fmin(col, src.width - 1 - col),
                                          std::fmin(row, src.height - 1 - row));
            const size_t k = size_t(y - top) * width + (x - left);
            if (room < -margin)
                continue;
            out.cover[k] = room >= margin ? Cover::Inside : Cover::Edge;
            if (room < 0)
                continue;
            const int c0 = std::min(int(std::floor(col)), src.width - 2);
            const int r0 = std::min(int(std::floor(row)), src.height - 2);
            const double fx = col - c0, fy = row - r0;
            for (int ch = 0; ch < 3; ++ch) {
                const double top2 = src.pixel(c0, r0)[ch] * (1 - fx) + src.pixel(c0 + 1, r0)[ch] * fx;
                const double bot2 =
                    src.pixel(c0, r0 + 1)[ch] * (1 - fx) + src.pixel(c0 + 1, r0 + 1)[ch] * fx;
                out.bgr[k * 3 + ch] = uint8_t(std::lround(top2 * (1 - fy) + bot2 * fy));
            }
        }
    }
    return out;
}

}  // namespace renderref
