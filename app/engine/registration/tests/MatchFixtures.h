// Fixtures for the processing-image and template-matching tests: processing images
// filled from a formula or from a synthetic photograph, and the geometries that move
// one image onto the other by a plain shift.
#pragma once

#include <cstdint>
#include <functional>

#include "SyntheticScene.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "GlobalMemory.h"
#include "registration/CProcImage.h"
#include "testsupport/SceneDib.h"

namespace matchtest {

// Fills `image` with value(x, y), rows from the top, as a processing image made from
// a DIB would hold it.
inline void Fill(CProcImage& image, int width, int height,
                 const std::function<uint8_t(int, int)>& value)
{
    image.EmptyProcImage();
    image.m_hImage = GlobalAlloc(GHND, (unsigned long)width * height);
    auto* bits = static_cast<uint8_t*>(GlobalLock(image.m_hImage));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = value(x, y);
    image.m_nWidth = width;
    image.m_nHeight = height;
    image.m_nLeft = image.m_nTop = 0;
}

inline uint8_t At(CProcImage& image, int x, int y)
{
    image.LockProcImgHandle();
    return *image.GetPixel(x, y);
}

// The part (x0, y0, width, height) of a photograph.
inline samples::RgbImage Crop(const samples::RgbImage& from, int x0, int y0, int width,
                              int height)
{
    samples::RgbImage out;
    out.width = width;
    out.height = height;
    out.bgr.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                out.pixel(x, y)[k] = from.pixel(x0 + x, y0 + y)[k];
    return out;
}

// The green channel of a photograph at full size: a processing image made the way the
// alignment search makes them.
inline bool FromPhoto(CProcImage& image, const samples::RgbImage& photo)
{
    CDib dib;
    const CSize size = dib.SetDibHandle(testsupport::MakeDibHandle(photo));
    return image.Create(dib, size);
}

// A textured flat original, large enough to crop overlapping views from.
inline samples::RgbImage Sheet(int width, int height)
{
    samples::SheetView view;
    view.centreU = 0.13;
    view.centreV = -0.07;
    return samples::RenderSheetPhoto(width, height, view);
}

// A plane geometry over `size` whose forward mapping takes the frame point p to the
// image point p + (dx, dy).
struct ShiftGeometry {
    ShiftGeometry(const CSize& size, double dx, double dy) : geometry(size, &focal)
    {
        double sw, sh;
        geometry.GetSnrSize(&sw, &sh);
        geometry.SetParamAt(3, dx * sw / size.cx);
        geometry.SetParamAt(4, dy * sh / size.cy);
        geometry.SetTransform(nullptr);
    }
    ShiftGeometry(const ShiftGeometry&) = delete;
    ShiftGeometry& operator=(const ShiftGeometry&) = delete;

    double focal = 1.2;
    CGeometry geometry;
};

}  // namespace matchtest
