// Fixtures for driving the engine interface: synthetic photographs written as BMP
// originals in a private folder, their reduced copies as DIB handles, and callbacks that
// record what the engine reports.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SyntheticScene.h"
#include "dib/tests/DibTestSupport.h"
#include "geometry/Units.h"
#include "GlobalMemory.h"
#include "qlproc.h"
#include "testsupport/SceneDib.h"

namespace stitchtest {

namespace fs = std::filesystem;

// Preview and original sizes of the test photographs.
constexpr int kOrgWidth = 640;
constexpr int kOrgHeight = 480;
constexpr int kMidWidth = kOrgWidth / 2;
constexpr int kMidHeight = kOrgHeight / 2;

// Byte helpers shared with the DIB tests.
using dibtest::Get32;
using dibtest::Put32;
using dibtest::ReadFile;

// A BMP file: the 14-byte file header in front of the packed DIB.
inline void WriteBmp(const std::string& path, const samples::RgbImage& image)
{
    HGLOBAL h = testsupport::MakeDibHandle(image);
    const auto* block = static_cast<const char*>(GlobalLock(h));
    std::string bytes(14, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(14 + GlobalSize(h)));
    Put32(bytes, 10, 54);
    bytes.append(block, GlobalSize(h));
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    GlobalFree(h);
}

// Half the size by 2 x 2 averages, as the application reduces its photographs.
inline samples::RgbImage Halved(const samples::RgbImage& image)
{
    samples::RgbImage half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.bgr.resize(size_t(half.width) * half.height * 3);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = image.pixel(2 * x, 2 * y)[c] + image.pixel(2 * x + 1, 2 * y)[c] +
                          image.pixel(2 * x, 2 * y + 1)[c] + image.pixel(2 * x + 1, 2 * y + 1)[c];
                half.pixel(x, y)[c] = uint8_t((sum + 2) / 4);
            }
    return half;
}

// Pan views of one camera: the pose angles in degrees.
struct PanShot {
    double tilt, pan, roll;
};

inline samples::CameraPose Pose(const PanShot& shot)
{
    samples::CameraPose pose;
    pose.tilt = DEGtoRAD(shot.tilt);
    pose.pan = DEGtoRAD(shot.pan);
    pose.roll = DEGtoRAD(shot.roll);
    return pose;
}

// The photographs of one stitch, row-major. Ends any stitch in progress when it goes, so
// that no test hands the next one its state.
class StitchInputs {
public:
    StitchInputs()
    {
        std::string pattern = (fs::temp_directory_path() / "qlproctest-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~StitchInputs()
    {
        QLPROC_Terminate();
        for (HGLOBAL h : handles)
            GlobalFree(h);
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }
    StitchInputs(const StitchInputs&) = delete;
    StitchInputs& operator=(const StitchInputs&) = delete;

    void Add(const samples::RgbImage& original, const samples::RgbImage& reduced)
    {
        m_paths.push_back(File("image" + std::to_string(m_paths.size()) + ".bmp"));
        WriteBmp(m_paths.back(), original);
        handles.push_back(testsupport::MakeDibHandle(reduced));
        names.clear();
        for (std::string& p : m_paths)
            names.push_back(p.data());
    }
    // A panning shot at both sizes; focal in units of the diagonal.
    void AddPan(double focal, const PanShot& shot)
    {
        const Photos& p = Cached({0, focal, shot.tilt, shot.pan, shot.roll}, [&] {
            return samples::RenderPanPhoto(kOrgWidth, kOrgHeight, focal, Pose(shot));
        });
        Add(p.original, p.reduced);
    }
    void AddSheet(const samples::SheetView& view)
    {
        const Photos& p = Cached({1, view.centreU, view.centreV, view.magnification, view.roll},
                                 [&] { return samples::RenderSheetPhoto(kOrgWidth, kOrgHeight, view); });
        Add(p.original, p.reduced);
    }

    int Initialize(unsigned short dir, unsigned long columns, unsigned long rows,
                   unsigned short shootingMode, unsigned short mapping, float focal35)
    {
        return QLPROC_Initialize(dir, columns, rows, names.data(), handles.data(), shootingMode,
                                 mapping, focal35);
    }

    std::string File(const std::string& name) const { return (m_folder / name).string(); }

    std::vector<char*> names;
    std::vector<HGLOBAL> handles;

private:
    struct Photos {
        samples::RgbImage original, reduced;
    };
    // The scene is costly to render and the tests reuse a few cameras: keep each one.
    template <class Render>
    static const Photos& Cached(const std::array<double, 5>& key, Render render)
    {
        static std::map<std::array<double, 5>, Photos> cache;
        auto found = cache.find(key);
        if (found == cache.end()) {
            samples::RgbImage original = render();
            samples::RgbImage reduced = Halved(original);
            found = cache.emplace(key, Photos{std::move(original), std::move(reduced)}).first;
        }
        return found->second;
    }

    fs::path m_folder;
    std::vector<std::string> m_paths;
};

// What the callbacks saw. The preview recorder notes the percentages of the calls that
// carry a panorama apart from all percentages; each recorder refuses once it reaches
// refuseAt (never by default).
struct Recorder {
    std::vector<unsigned short> all;
    std::vector<unsigned short> panoramas;
    unsigned long lastDib = 0;
    unsigned short lastCount = 0;
    tagPOINT** lastQuads = nullptr;
    int refuseAt = 1000;
    int refuseOnlyAt = -1;  // refuses exactly this percentage, once

    signed char Answer(unsigned short percent)
    {
        if (percent == refuseOnlyAt) {
            refuseOnlyAt = -1;
            return 0;
        }
        return percent >= refuseAt ? 0 : 1;
    }
};

inline Recorder g_recorder;

inline signed char RecordPreview(unsigned short percent, unsigned long hDib, unsigned short count,
                                 tagPOINT** quads, tagRECT, unsigned short, unsigned short,
                                 unsigned long, unsigned long)
{
    g_recorder.all.push_back(percent);
    if (hDib) {
        g_recorder.panoramas.push_back(percent);
        g_recorder.lastDib = hDib;
        g_recorder.lastCount = count;
        g_recorder.lastQuads = quads;
    }
    return g_recorder.Answer(percent);
}

inline signed char RecordProgress(unsigned short percent)
{
    g_recorder.all.push_back(percent);
    return g_recorder.Answer(percent);
}

inline void ResetRecorder() { g_recorder = Recorder(); }

// What a re-render of the panorama hands back; the warning starts at -1, which the
// engine never answers.
struct Outputs {
    unsigned long dib = 0;
    tagPOINT** quads = nullptr;
    tagRECT crop{};
    unsigned short leftCut = 0, rightCut = 0;
    signed char warning = -1;
    unsigned long width = 0, height = 0;
};

inline int ChangeMapping(unsigned short mapping, Outputs& o)
{
    return QLPROC_ChangeMapping(mapping, RecordProgress, &o.dib, &o.quads, &o.crop, &o.leftCut,
                                &o.rightCut, &o.warning, &o.width, &o.height);
}

inline int ModifyJoint(unsigned short first, unsigned short second, unsigned short kind,
                       tagTWO_POINTS_PACK pack, Outputs& o)
{
    return QLPROC_ModifyJoint(first, second, kind, pack, RecordProgress, &o.dib, &o.quads, &o.crop,
                              &o.leftCut, &o.rightCut, &o.width, &o.height);
}

// The fields of a packed DIB's header that the engine promises.
struct DibShape {
    uint32_t headerSize;
    int32_t width, height;
    uint16_t bitCount;
};

inline DibShape ShapeOf(HGLOBAL h)
{
    DibShape s{};
    const auto* block = static_cast<const uint8_t*>(GlobalLock(h));
    std::memcpy(&s.headerSize, block, 4);
    std::memcpy(&s.width, block + 4, 4);
    std::memcpy(&s.height, block + 8, 4);
    std::memcpy(&s.bitCount, block + 14, 2);
    return s;
}

}  // namespace stitchtest
