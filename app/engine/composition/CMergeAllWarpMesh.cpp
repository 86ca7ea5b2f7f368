// The two passes of the separable mesh warp: rows shifted sideways inside a vertical
// band (warpX), columns shifted up or down inside a horizontal band (warpY). The copying
// passes copy everything outside the band byte for byte; the passes in place touch only
// the band. Every scanline is its own, so the lines are shared out among the engine's
// threads; each thread maps its lines with its own work.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "composition/CMergeAll.h"
#include "composition/WarpResample.h"
#include "DibHeader.h"
#include "dib/DibPick.h"
#include "GlobalMemory.h"
#include "threads/LinePool.h"

namespace {

// Pixels per thread below which handing lines out costs more than it saves: the
// preview's small images are warped on the calling thread alone.
constexpr int kLeastPixelsPerThread = 1 << 15;

int LinesPerThread(int pixelsPerLine)
{
    return std::max(16, kLeastPixelsPerThread / std::max(1, pixelsPerLine));
}

// Rows of a 24-bit bottom-up DIB in a memory handle, counted from the top. The stride
// is held wide: a panorama-sized row does not fit in 16 bits.
struct MeshImage {
    unsigned char* bits = nullptr;
    size_t stride = 0;

    unsigned char* Row(int height, int y) const { return bits + size_t(height - 1 - y) * stride; }
};

// Only an uncompressed 24-bit image of exactly the mesh's size whose block holds all
// its rows is warped; anything else would be read or written out of bounds.
bool OpenImage(unsigned long handle, int width, int height, MeshImage* image)
{
    if (!handle || width <= 0 || height <= 0)
        return false;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(handle));
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biBitCount != 24 ||
        header->biCompression != BI_RGB || header->biWidth != width ||
        header->biHeight != height)
        return false;
    const uint64_t offset = uint64_t(header->biSize) + 4 * uint64_t(header->biClrUsed);
    const uint64_t stride = DibRowBytesWide(uint64_t(width), 24);
    if (offset + stride * uint64_t(height) > GlobalSize(handle))
        return false;
    image->bits = reinterpret_cast<unsigned char*>(header) + offset;
    image->stride = size_t(stride);
    return true;
}

// Truncation toward zero of a mesh coordinate, false for one no pixel index can hold.
bool TruncCoordinate(double v, int* out)
{
    if (!(std::fabs(v) < double(std::numeric_limits<int>::max())))
        return false;
    *out = static_cast<int>(v);
    return true;
}

struct Band {
    int x0, x1, y0, y1;
};

bool ReadBand(const double* sx, const double* sy, int count, Band* band)
{
    return TruncCoordinate(sx[0], &band->x0) && TruncCoordinate(sx[count - 1], &band->x1) &&
           TruncCoordinate(sy[0], &band->y0) && TruncCoordinate(sy[count - 1], &band->y1);
}

std::vector<double> Ramp(int from, int to)
{
    std::vector<double> v(size_t(to - from + 1));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(from + int(i));
    return v;
}

// One mesh line as a spline: knots first + k * knotStride, k = 0..knots - 1, of the
// position and value arrays, evaluated at every sample.
bool SplineLine(const double* pos, const double* val, int knots, int first, int knotStride,
                const std::vector<double>& samples, std::vector<double>* out)
{
    std::vector<double> p(static_cast<size_t>(knots)), v(static_cast<size_t>(knots));
    for (int k = 0; k < knots; ++k) {
        p[k] = pos[first + k * knotStride];
        v[k] = val[first + k * knotStride];
    }
    out->resize(samples.size());
    return CMergeAll::catmullRom(p.data(), v.data(), knots, const_cast<double*>(samples.data()),
                                 out->data(), int(samples.size())) != 0;
}

// Source and destination coordinate of every mesh line at every sample.
struct MeshLines {
    std::vector<std::vector<double>> source, destination;

    bool Build(const double* srcPos, const double* srcVal, const double* dstPos,
               const double* dstVal, int lines, int knots, int lineStride, int knotStride,
               const std::vector<double>& samples)
    {
        source.resize(size_t(lines));
        destination.resize(size_t(lines));
        for (int l = 0; l < lines; ++l) {
            const int first = l * lineStride;
            if (!SplineLine(srcPos, srcVal, knots, first, knotStride, samples, &source[l]) ||
                !SplineLine(dstPos, dstVal, knots, first, knotStride, samples, &destination[l]))
                return false;
        }
        return true;
    }
};

// Per-scanline work of a pass, allocated once: the scanline's knots, its forward map
// and the resampler's inverse map.
struct ScanlineWork {
    std::vector<double> knots, values, forward, inpos;

    ScanlineWork(int lines, int samples)
        : knots(size_t(lines)), values(size_t(lines)), forward(size_t(samples)),
          inpos(size_t(samples))
    {
    }

    // The forward map of scanline s: through the lines' source positions to their
    // destination positions, at the scanline's pixel positions.
    bool Map(const MeshLines& lines, size_t s, std::vector<double>& positions)
    {
        for (size_t l = 0; l < knots.size(); ++l) {
            knots[l] = lines.source[l][s];
            values[l] = lines.destination[l][s];
        }
        return CMergeAll::catmullRom(knots.data(), values.data(), int(knots.size()),
                                     positions.data(), forward.data(),
                                     int(positions.size())) != 0;
    }
};

// The source of a pass seen as a view of its own pixels.
bool OpenSource(unsigned long handle, int width, int height, DibView* view)
{
    MeshImage image;
    return OpenImage(handle, width, height, &image) &&
           view->Open(image.Row(height, 0), image.stride, width, height, nullptr);
}

}  // namespace

bool OpenWarpSource(unsigned long handle, const DibPick* pick, DibView* view)
{
    const auto* header = handle ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle))
                                : nullptr;
    if (!header || header->biWidth <= 0 || header->biHeight <= 0)
        return false;
    const int width = header->biWidth, height = header->biHeight;
    MeshImage image;
    return OpenImage(handle, width, height, &image) &&
           view->Open(image.Row(height, 0), image.stride, width, height, pick);
}

namespace {

void CopyPixels(const DibView& from, const MeshImage& to, int height, int y, int x0, int x1)
{
    if (x1 < x0)
        return;
    unsigned char* out = to.Row(height, y) + 3 * size_t(x0);
    if (from.packed) {
        std::memcpy(out, from.Pixel(x0, y), 3 * size_t(x1 - x0 + 1));
        return;
    }
    // A pick leaves out only a few columns: copy the runs between them whole.
    for (int x = x0; x <= x1;) {
        int end = x + 1;
        while (end <= x1 && from.column[end] == from.column[end - 1] + 3)
            ++end;
        std::memcpy(out, from.Pixel(x, y), 3 * size_t(end - x));
        out += 3 * size_t(end - x);
        x = end;
    }
}

// Pixels first .. last of source row y (or column x, down) as one run of 3-byte pixels
// the resampler can read: the image itself when its pixels lie that way, else a copy
// in scratch.
const unsigned char* RowRun(const DibView& in, int y, int first, int last,
                            std::vector<unsigned char>& scratch)
{
    if (in.packed)
        return in.Pixel(first, y);
    scratch.resize(3 * size_t(last - first + 1));
    for (int x = first; x <= last; ++x)
        std::memcpy(&scratch[3 * size_t(x - first)], in.Pixel(x, y), 3);
    return scratch.data();
}

const unsigned char* ColumnRun(const DibView& in, int x, int first, int last,
                               std::vector<unsigned char>& scratch, std::ptrdiff_t* step)
{
    if (in.packed && in.height > 1) {
        *step = in.row[1] - in.row[0];
        return in.Pixel(x, first);
    }
    scratch.resize(3 * size_t(last - first + 1));
    for (int y = first; y <= last; ++y)
        std::memcpy(&scratch[3 * size_t(y - first)], in.Pixel(x, y), 3);
    *step = 3;
    return scratch.data();
}

bool ValidMesh(const double* sx, const double* sy, const double* dx, const double* dy,
               int rows, int cols)
{
    return sx && sy && dx && dy && rows >= 2 && cols >= 2;
}

// A pass's band and its mesh lines, sampled at every scanline of the band.
struct PassMesh {
    Band band{};
    MeshLines lines;
};

// The band and lines of a pass: sideways, which shifts the band's rows, or up and down,
// which shifts its columns; false for a mesh or a band it cannot make.
bool MakePassMesh(bool down, const double* sx, const double* sy, const double* dx,
                  const double* dy, int height, int width, int rows, int cols, PassMesh* mesh)
{
    Band& b = mesh->band;
    if (!ValidMesh(sx, sy, dx, dy, rows, cols) || !ReadBand(sx, sy, rows * cols, &b))
        return false;
    // Along the lines the pass shifts, the resampler reads one pixel past the band's
    // last and needs two.
    const int first = down ? b.y0 : b.x0, last = down ? b.y1 : b.x1;
    const int from = down ? b.x0 : b.y0, to = down ? b.x1 : b.y1;
    const int along = down ? height : width, across = down ? width : height;
    if (first < 0 || last > along - 2 || last - first < 2 || from < 0 || to > across - 1 || to < from)
        return false;
    return down ? mesh->lines.Build(sx, sy, dx, dy, rows, cols, cols, 1, Ramp(from, to))
                : mesh->lines.Build(sy, sx, dy, dx, cols, rows, 1, cols, Ramp(from, to));
}

// Pixels first .. last of line `line` of the view, a row or (down) a column, to and from
// a run of 3-byte pixels.
void GatherLine(const DibView& view, bool down, int line, int first, int last,
                unsigned char* to)
{
    if (!down && view.packed) {
        std::memcpy(to, view.Pixel(first, line), 3 * size_t(last - first + 1));
        return;
    }
    for (int k = first; k <= last; ++k, to += 3)
        std::memcpy(to, down ? view.Pixel(line, k) : view.Pixel(k, line), 3);
}

void PutLine(const DibView& view, bool down, int line, int first, int last,
             const unsigned char* from)
{
    if (!down && view.packed) {
        std::memcpy(view.WritablePixel(first, line), from, 3 * size_t(last - first + 1));
        return;
    }
    for (int k = first; k <= last; ++k, from += 3)
        std::memcpy(down ? view.WritablePixel(line, k) : view.WritablePixel(k, line), from, 3);
}

// A pass made in the image itself: every scanline of the band (a row when sideways, a
// column when down) is read from the band's first pixel to one past its last and
// written from the first to two before the last, which is what the copying passes
// leave of the resampled line. The band's lines are kept as they were, to be read from
// and to be put back should a scanline not map, so that the image is bent whole or not
// at all: 1 bent, 0 not, -1 without memory for the kept lines.
int BendBandInPlace(const DibView& image, bool down, const PassMesh& mesh, int meshLines)
{
    const Band& b = mesh.band;
    const int lineFrom = down ? b.x0 : b.y0, lineTo = down ? b.x1 : b.y1;
    const int first = down ? b.y0 : b.x0, last = down ? b.y1 : b.x1;
    const int count = lineTo - lineFrom + 1;
    const size_t run = 3 * size_t(last - first + 2);
    // Left unset: each line's threads gather it before anything reads it, so its pages
    // are first touched there, on all threads, rather than here on one.
    std::unique_ptr<unsigned char[]> kept(new (std::nothrow) unsigned char[run * size_t(count)]);
    if (!kept)
        return -1;
    std::vector<double> positions = Ramp(first, last);  // the mapper takes it unconst
    std::atomic<bool> mapped{true};
    platform::LinePool::Shared().DrawAll([&](int i) {
        unsigned char* line = kept.get() + run * size_t(i);
        GatherLine(image, down, lineFrom + i, first, last + 1, line);
        ScanlineWork work(meshLines, int(positions.size()));
        if (!work.Map(mesh.lines, size_t(i), positions)) {
            mapped = false;
            return;
        }
        std::vector<unsigned char> bent(3 * size_t(last - first - 1));
        ResampleLine(line, first, last, 3, work.forward.data(), bent.data(),
                     work.inpos.data());
        PutLine(image, down, lineFrom + i, first, last - 2, bent.data());
    }, count, LinesPerThread(last - first + 1));
    if (mapped)
        return 1;
    platform::LinePool::Shared().DrawAll([&](int i) {
        PutLine(image, down, lineFrom + i, first, last + 1, kept.get() + run * size_t(i));
    }, count, LinesPerThread(last - first + 1));
    return 0;
}

// A pass made in the image itself, sideways or up and down; 0 for a mesh or a band it
// cannot make, otherwise as BendBandInPlace.
int BendPassInPlace(bool down, const DibView& image, const double* sx, const double* sy,
                    const double* dx, const double* dy, int height, int width, int rows, int cols)
{
    PassMesh mesh;
    if (image.width != width || image.height != height ||
        !MakePassMesh(down, sx, sy, dx, dy, height, width, rows, cols, &mesh))
        return 0;
    return BendBandInPlace(image, down, mesh, down ? rows : cols);
}

}  // namespace

int CMergeAll::warpX_mesh_partial(unsigned long source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols)
{
    DibView in;
    if (!OpenSource(source, width, height, &in))
        return 0;
    return warpX_mesh_partial(in, output, sx, sy, dx, dy, height, width, rows, cols);
}

int CMergeAll::warpX_mesh_partial(const DibView& in, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols)
{
    MeshImage out;
    PassMesh mesh;
    if (in.width != width || in.height != height || !OpenImage(output, width, height, &out) ||
        !MakePassMesh(false, sx, sy, dx, dy, height, width, rows, cols, &mesh))
        return 0;
    const Band& b = mesh.band;
    const MeshLines& lines = mesh.lines;

    std::vector<double> xs = Ramp(b.x0, b.x1);
    std::atomic<bool> mapped{true};
    platform::LinePool::Shared().DrawAll([&](int y) {
        if (y < b.y0 || y > b.y1) {
            CopyPixels(in, out, height, y, 0, width - 1);
            return;
        }
        ScanlineWork work(cols, int(xs.size()));
        if (!work.Map(lines, size_t(y - b.y0), xs)) {
            mapped = false;
            return;
        }
        CopyPixels(in, out, height, y, 0, b.x0 - 1);
        std::vector<unsigned char> scratch;
        ResampleLine(RowRun(in, y, b.x0, b.x1 + 1, scratch), b.x0, b.x1, 3,
                     work.forward.data(), out.Row(height, y) + 3 * size_t(b.x0),
                     work.inpos.data());
        CopyPixels(in, out, height, y, b.x1 - 1, width - 1);
    }, height, LinesPerThread(width));
    return mapped ? 1 : 0;
}

int CMergeAll::warpY_mesh_partial(unsigned long source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols)
{
    DibView in;
    if (!OpenSource(source, width, height, &in))
        return 0;
    return warpY_mesh_partial(in, output, sx, sy, dx, dy, height, width, rows, cols);
}

int CMergeAll::warpY_mesh_partial(const DibView& in, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols)
{
    MeshImage out;
    PassMesh mesh;
    if (in.width != width || in.height != height || !OpenImage(output, width, height, &out) ||
        !MakePassMesh(true, sx, sy, dx, dy, height, width, rows, cols, &mesh))
        return 0;
    const Band& b = mesh.band;
    const MeshLines& lines = mesh.lines;

    // Rows above the band and the sides of its rows first, then the band's columns,
    // then its last two rows and those below in full, over what the columns wrote.
    platform::LinePool::Shared().DrawAll([&](int y) {
        if (y < b.y0) {
            CopyPixels(in, out, height, y, 0, width - 1);
        } else {
            CopyPixels(in, out, height, y, 0, b.x0 - 1);
            CopyPixels(in, out, height, y, b.x1 + 1, width - 1);
        }
    }, b.y1 - 1, LinesPerThread(width));
    std::vector<double> ys = Ramp(b.y0, b.y1);
    std::atomic<bool> mapped{true};
    platform::LinePool::Shared().DrawAll([&](int i) {
        const int x = b.x0 + i;
        ScanlineWork work(rows, int(ys.size()));
        if (!work.Map(lines, size_t(i), ys)) {
            mapped = false;
            return;
        }
        std::vector<unsigned char> scratch;
        std::ptrdiff_t step = 0;
        const unsigned char* run = ColumnRun(in, x, b.y0, b.y1 + 1, scratch, &step);
        // The output's rows are stored bottom-up: one row down is one stride back.
        ResampleLine(run, b.y0, b.y1, step, work.forward.data(),
                     out.Row(height, b.y0) + 3 * size_t(x), work.inpos.data(),
                     -std::ptrdiff_t(out.stride));
    }, b.x1 - b.x0 + 1, LinesPerThread(b.y1 - b.y0 + 1));
    if (!mapped)
        return 0;
    platform::LinePool::Shared().DrawAll([&](int i) {
        CopyPixels(in, out, height, b.y1 - 1 + i, 0, width - 1);
    }, height - (b.y1 - 1), LinesPerThread(width));
    return 1;
}

int CMergeAll::warpX_mesh_inplace(const DibView& image, double* sx, double* sy, double* dx,
                                  double* dy, int height, int width, int rows, int cols)
{
    return BendPassInPlace(false, image, sx, sy, dx, dy, height, width, rows, cols);
}

int CMergeAll::warpY_mesh_inplace(const DibView& image, double* sx, double* sy, double* dx,
                                  double* dy, int height, int width, int rows, int cols)
{
    return BendPassInPlace(true, image, sx, sy, dx, dy, height, width, rows, cols);
}
