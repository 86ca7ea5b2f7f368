/*
 * Renders four series of photos one after another, each into its own folder. A Series opens its
 * truth.txt first; AddPan or AddSheet then renders a photo, passes it to Write for the exposure,
 * the EXIF data and the JPEG file, and records its camera under the file name Write returned. One
 * counter in the Series drives both the numbering and the exposure, so the order of calls decides
 * both. A failure or a cancel is thrown out of MakeSamples, and the files written by then are left
 * where they are.
 */
#include "SampleMaker.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ExifWriter.h"
#include "ExitStatus.h"
#include "image/ImageFile.h"
#include "Progress.h"
#include "SyntheticScene.h"

namespace qlstitch {

namespace {

const double kFocal35mm = 35.0;
const double kLensMm = 7.2;       // a compact camera's lens giving that equivalent
const double kSceneDiagonal = 43.26;  // the scene renderer's full-frame diagonal
const double kDegree = M_PI / 180.0;
// The desktop program names the camera whose focal length it read from the photos.
const char* const kCameraMake = "Panoquilt";
const char* const kCameraModel = "Panoquilt sample camera";

// Neighbours differ mildly in exposure, as handheld shots do.
double GammaOf(int index) { return index % 2 ? 1.06 : 0.95; }

class Series {
public:
    Series(const std::string& root, const std::string& name, int width, int height)
        : m_folder(root + "/" + name), m_name(name), m_width(width), m_height(height)
    {
        // The error is not looked at: a folder that could not be made shows up as the failed open
        // of truth.txt.
        std::error_code error;
        std::filesystem::create_directories(m_folder, error);
        m_truth = std::fopen((m_folder + "/truth.txt").c_str(), "w");
        if (!m_truth)
            throw Failure(kExitOutputNotWritable, m_folder + ": cannot be written");
    }
    ~Series()
    {
        if (m_truth)
            std::fclose(m_truth);
    }

    void Header(const char* line) { std::fprintf(m_truth, "%s\n", line); }

    // panDeg is the azimuth, positive to the right, so that the photos of a series are
    // numbered left to right; the renderer's pan turns the camera the other way.
    void AddPan(double tiltDeg, double panDeg)
    {
        // The focal length goes in as a fraction of the diagonal: 35 / 43.26 is about 0.81.
        samples::CameraPose pose{tiltDeg * kDegree, -panDeg * kDegree, 0};
        samples::RgbImage photo =
            samples::RenderPanPhoto(m_width, m_height, kFocal35mm / kSceneDiagonal, pose);
        std::string file = Write(photo);
        std::fprintf(m_truth, "%s tilt %.3f pan %.3f roll 0\n", file.c_str(), tiltDeg, panDeg);
    }

    void AddSheet(double centreU, double centreV)
    {
        samples::SheetView view{centreU, centreV, 1.0, 0};
        samples::RgbImage photo = samples::RenderSheetPhoto(m_width, m_height, view);
        std::string file = Write(photo);
        std::fprintf(m_truth, "%s centreU %.4f centreV %.4f magnification 1 roll 0\n",
                     file.c_str(), centreU, centreV);
    }

private:
    std::string Write(samples::RgbImage& photo)
    {
        // m_count still holds the number of photos before this one: the first gets GammaOf(0),
        // which is 0.95, and the increment below then names it 01.
        samples::ApplyGamma(photo, GammaOf(m_count));
        char file[64];
        std::snprintf(file, sizeof file, "%s-%02d.jpg", m_name.c_str(), ++m_count);
        // Asked between rendering and writing, so a photo cancelled here gets neither a file nor a
        // truth line.
        if (CancelRequested())
            throw Failure(kExitCancelled, "cancelled");
        platform::WriteOptions options;
        options.jpegQuality = 92;
        options.jpegSegments.push_back(
            {0xE1, MakeFocalExif(kLensMm, kFocal35mm, unsigned(m_width), unsigned(m_height), 1, kCameraMake,
                                kCameraModel)});
        if (!platform::WriteImageFile(m_folder + "/" + file, platform::ImageFormat::Jpeg, photo, options).ok())
            throw Failure(kExitOutputNotWritable, m_folder + "/" + file + ": cannot be written");
        return file;
    }

    std::string m_folder, m_name;
    int m_width, m_height;
    int m_count = 0;
    FILE* m_truth = nullptr;
};

}  // namespace

void MakeSamples(const std::string& folder, int width, int height)
{
    Series row(folder, "row", width, height);
    row.Header("# qlstitch --arrange row; 35 mm equivalent 35; degrees, pan to the right and tilt down positive");
    for (int i = 0; i < 5; ++i)
        row.AddPan(0, -60 + 30 * i);

    Series ring(folder, "ring", width, height);
    ring.Header("# qlstitch --arrange 360; 35 mm equivalent 35; degrees, pan to the right and tilt down positive");
    // The last pan is 330, so the step back to the first photo is 30 degrees like the others.
    for (int i = 0; i < 12; ++i)
        ring.AddPan(0, 30 * i);

    Series grid(folder, "grid", width, height);
    grid.Header("# qlstitch --arrange grid --columns 3; 35 mm equivalent 35; degrees, pan to the right and tilt down positive");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid.AddPan(r ? 12 : -12, -30 + 30 * c);  // y points down: top row first

    Series scan(folder, "scan", width, height);
    scan.Header("# qlstitch --shot scan; sheet units of the photo diagonal");
    // Centres at 0, 0.5 and 1 diagonals: at 1024x768 the diagonal is 1280 pixels, so neighbours
    // lie 640 apart and share 384 columns.
    for (int i = 0; i < 3; ++i)
        scan.AddSheet(0.5 * i, 0);
}

}  // namespace qlstitch
