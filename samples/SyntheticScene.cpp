/*
 * Computes pictures from a texture that is a pure function of a point in space and fixed seeds, so
 * the same view gives the same bytes on each run, however many threads draw it. Each photograph
 * maps a pixel centre back into the scene, by the inverse camera rotation or the inverse sheet
 * view, and asks for the colour there. The colour comes from hashed lattice values, blended into
 * smooth noise, summed over octaves and sharpened with hard-edged patches.
 */
#include "SyntheticScene.h"

#include "threads/qlUsableCores.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace samples {

namespace {

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    // Unsigned arithmetic wraps, so overflow is defined here. The rotations between the
    // coordinates make their order count: (1, 2) and (2, 1) hash differently.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 17) | (h >> 15);
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    // Dividing by the largest 24-bit value puts both 0 and 1 within reach.
    return double(Hash(x, y, z, seed) & 0xFFFFFF) / double(0xFFFFFF);
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease; 0.25 becomes 0.15625.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in 0..1, smooth between lattice points.
double Noise(double x, double y, double z, uint32_t seed)
{
    // Floor, not a plain cast, because directions have negative coordinates: -0.3 belongs to cell
    // -1 at fraction 0.7, where a cast would give cell 0 and a negative fraction.
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    auto ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    double c[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d)
                c[a][b][d] = Lattice(ix + a, iy + b, iz + d, seed);
    auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    // The eight corners are blended along x into four values, then along y into two and along z
    // into one.
    double x00 = lerp(c[0][0][0], c[1][0][0], tx), x10 = lerp(c[0][1][0], c[1][1][0], tx);
    double x01 = lerp(c[0][0][1], c[1][0][1], tx), x11 = lerp(c[0][1][1], c[1][1][1], tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

// Texture at several scales, so that matching finds structure at every reduction.
double Fractal(double x, double y, double z, uint32_t seed)
{
    // Frequencies run from 6 to about 386 over the six octaves. Each octave has its own seed, and
    // dividing by the summed amplitudes keeps the result in 0..1.
    double sum = 0, weight = 0, amplitude = 1, frequency = 6;
    for (int octave = 0; octave < 6; ++octave) {
        sum += amplitude * Noise(x * frequency, y * frequency, z * frequency, seed + octave);
        weight += amplitude;
        amplitude *= 0.6;
        frequency *= 2.3;
    }
    return sum / weight;
}

uint8_t ToByte(double v)
{
    // Clamping comes before the cast, since converting an out-of-range double to a byte is
    // undefined.
    return uint8_t(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
}

// Crisp-edged patches, like fields and buildings: soft noise alone gives the reduced
// copies that the matching works on too little gradient.
double Patches(double x, double y, double z, double frequency, uint32_t seed)
{
    double n = Noise(x * frequency, y * frequency, z * frequency, seed);
    // The steep gain leaves only noise between about 0.467 and 0.533 as a ramp; 0.51 gives 0.3,
    // and the rest is flat at -1 or 1.
    return std::clamp((n - 0.5) * 30.0, -1.0, 1.0);
}

void ColourOf(double x, double y, double z, uint8_t bgr[3])
{
    // Contrast is stretched: an average of noise octaves clusters around one half.
    double edges = 0.22 * Patches(x, y, z, 7, 301) + 0.14 * Patches(x, y, z, 23, 302);
    // The edges raise a where they lower b, so a patch border changes hue as well as brightness.
    double a = std::clamp((Fractal(x, y, z, 11) - 0.5) * 2.2 + 0.5 + edges, 0.0, 1.0);
    double b = std::clamp((Fractal(x, y, z, 97) - 0.5) * 2.2 + 0.5 - edges, 0.0, 1.0);
    // With a and b in 0..1, blue spans 0.25 to 0.8, green 0.1 to 0.9 and red 0.2 to 0.95, so no
    // channel clips.
    bgr[0] = ToByte(0.25 + 0.55 * b);
    bgr[1] = ToByte(0.1 + 0.8 * a);
    bgr[2] = ToByte(0.2 + 0.5 * a + 0.25 * b);
}

template <class RowFunction>
void ForEachRow(int height, RowFunction row)
{
    const unsigned threads = unsigned(std::min(8, qlUsableCores()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Rows are dealt out in turn: of 4 threads, thread 1 draws rows 1, 5, 9 and so on. The
            // row function runs concurrently and must write to its own row only.
            for (int y = int(t); y < height; y += int(threads))
                row(y);
        });
    // The threads hold references to the row function and its captures, so all must end before
    // this returns.
    for (auto& thread : pool)
        thread.join();
}

}  // namespace

void SceneColour(double x, double y, double z, uint8_t bgr[3])
{
    // Only the direction counts, not its length, but it must not be zero.
    double n = std::sqrt(x * x + y * y + z * z);
    ColourOf(x / n, y / n, z / n, bgr);
}

RgbImage RenderPanPhoto(int width, int height, double focal, const CameraPose& pose)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.assign(size_t(width) * height * 3, 0);
    double ca = std::cos(pose.tilt), sa = std::sin(pose.tilt);
    double cb = std::cos(pose.pan), sb = std::sin(pose.pan);
    double cc = std::cos(pose.roll), sc = std::sin(pose.roll);
    // T = Rz(c) Ry(b) Rx(a); a camera ray c comes from the scene direction T^t c.
    const double T[9] = {cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc,
                         cb * sc, ca * cc + sa * sb * sc, ca * sb * sc - sa * cc,
                         -sb,     sa * cb,                ca * cb};
    double diagonal = std::sqrt(double(width) * width + double(height) * height);
    ForEachRow(height, [&](int py) {
        for (int px = 0; px < width; ++px) {
            // Offsets are measured from pixel centres: a width of 4 gives -1.5, -0.5, 0.5 and 1.5
            // before the division.
            double u = (px + 0.5 - width / 2.0) / diagonal;
            double v = (py + 0.5 - height / 2.0) / diagonal;
            double x = T[0] * u + T[3] * v + T[6] * focal;
            double y = T[1] * u + T[4] * v + T[7] * focal;
            double z = T[2] * u + T[5] * v + T[8] * focal;
            SceneColour(x, y, z, image.pixel(px, py));
        }
    });
    return image;
}

RgbImage RenderSheetPhoto(int width, int height, const SheetView& view)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.assign(size_t(width) * height * 3, 0);
    double diagonal = std::sqrt(double(width) * width + double(height) * height);
    double c = std::cos(view.roll), s = std::sin(view.roll);
    ForEachRow(height, [&](int py) {
        for (int px = 0; px < width; ++px) {
            // Dividing by the magnification makes a larger one cover less of the sheet: at 2, the
            // photo spans half as much.
            double x = (px + 0.5 - width / 2.0) / diagonal / view.magnification;
            double y = (py + 0.5 - height / 2.0) / diagonal / view.magnification;
            // Inverse of the roll: photo offsets back to sheet offsets.
            double u = view.centreU + c * x + s * y;
            double v = view.centreV - s * x + c * y;
            // The sheet is a slice of the same texture, at a fixed depth.
            ColourOf(u, v, 0.37, image.pixel(px, py));
        }
    });
    return image;
}

void ApplyGamma(RgbImage& image, double gamma)
{
    // One entry for each byte value saves a pow per byte. With gamma 2, 128 becomes 64, while 0
    // and 255 stay put.
    uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = ToByte(std::pow(v / 255.0, gamma));
    for (uint8_t& b : image.bgr)
        b = table[b];
}

}  // namespace samples
