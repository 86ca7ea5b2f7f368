// The panorama movie writer: a QuickTime VR 2.0 single-node cylindrical panorama made
// from the full-size panorama (a BMP file). The panorama is cut into 24 vertical strips,
// each turned a quarter to the left and compressed as one sample of a tile movie; the VR
// movie then holds a QTVR track, a panorama track and the tiles imported as its image
// track, and is copied into the destination once it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/ImageStatus.h"
#include "image/RgbImage.h"
#include "movie/MovieFile.h"
#include "movie/QtAtomContainer.h"

namespace save {

constexpr int kStripCount = 24;
constexpr uint32_t kStripDuration = 300;   // tile media units a strip
constexpr uint32_t kTileTimeScale = 600;
constexpr uint32_t kVrTimeScale = 3600;
constexpr uint32_t kNodeDuration = 7200;   // every track of the VR movie spans this

// Called with the percentage done; answering false cancels the movie.
using MovieProgress = std::function<bool(int percent)>;

// Where each strip starts, from the right end of the panorama leftwards: strips of
// W / 24 columns, one column left out after each of the first W mod 24 strips, so that
// the last strip starts at column 0.
struct StripPlan {
    int stripWidth = 0;
    std::vector<int> origins;
};
StripPlan PlanStrips(int panoramaWidth);

// Half the vertical angle of view, in degrees, of a panorama H pixels high whose strips
// are T wide and which spans A degrees.
float HalfVerticalAngle(int height, int stripWidth, float horiAngle);

class CQuickTimeVR {
public:
    // Makes, runs and releases one writer. workFolder: where ".temp" and ".tile" go
    // (the process's private temporary folder when empty).
    static platform::ImageStatus conveToQTVR(const std::string& bmpPath, int16_t depth, float horiAngle,
                                             int viewWidth, int viewHeight, const std::string& codec,
                                             uint32_t spatialQuality, const std::string& destination,
                                             const std::string& creator, const MovieProgress& progress = {},
                                             const std::string& workFolder = {});

    explicit CQuickTimeVR(std::string workFolder = {}, MovieProgress progress = {});
    ~CQuickTimeVR();
    CQuickTimeVR(const CQuickTimeVR&) = delete;
    CQuickTimeVR& operator=(const CQuickTimeVR&) = delete;

    platform::ImageStatus setParam(const std::string& bmpPath, int16_t depth, float horiAngle, int viewWidth,
                                   int viewHeight, const std::string& codec, uint32_t spatialQuality);
    // The whole procedure; the work files are gone afterwards whatever happened, and the
    // destination exists only when the movie is complete.
    platform::ImageStatus saveToFile(const std::string& destination, const std::string& creator);

    platform::ImageStatus createTileMoview();
    static void rotateImage(const platform::RgbImage& source, platform::RgbImage& destination);
    platform::ImageStatus createQTVRMovieVers2x0();
    // Copies the first video track of `source` into `destination` as a new, disabled
    // track whose whole segment is scaled to `duration` movie units.
    static platform::ImageStatus importVideoTrack(const platform::Movie& source, platform::Movie& destination,
                                                  uint32_t duration, int& width, int& height, size_t& track);
    static void createVRWorld(platform::QtAtomContainer& world, platform::QtAtomContainer& node,
                              const char* nodeType);
    platform::ImageStatus createPanoTrack(platform::Movie& movie, size_t qtvrTrack, size_t panoTrack);
    // Stores the controller type as the movie's 'ctyp' user data; -50 without a movie.
    static int setControllerType(platform::Movie* movie, const char* controllerType);

    // The panorama sample's one atom, 'pdat', for an image track H wide and T high.
    static platform::QtAtomContainer PanoSample(int imageWidth, int imageHeight, float horiAngle,
                                                uint32_t imageTrackIndex);

    const std::string& tempFilePath() const { return _tempFilePath; }
    const std::string& tileFilePath() const { return _tileFilePath; }

private:
    // A sample of the VR movie waiting for its place in the file.
    struct PendingSample {
        size_t track;
        size_t sample;
        bool fromTile;               // copied from the tile movie at sourceOffset
        uint64_t sourceOffset;
        std::vector<uint8_t> bytes;  // otherwise these bytes
    };
    platform::ImageStatus WriteVrFile(platform::Movie& movie);
    // The finished movie, copied from the work file to the destination with its type and
    // creator, through the final-image writer.
    platform::ImageStatus PutInPlace(const std::string& destination, const std::string& creator);
    void RemoveWorkFiles();
    bool Proceed(int percent);

    std::string _srcFile;
    int16_t _depth = 32;
    float _horiAngle = 360;
    int _panoramaWidth = 400;
    int _panoramaHeight = 300;
    std::string _codec = "cvid";
    uint32_t _spatialQuality = 0x300;
    std::string _workFolder;
    std::string _tempFilePath;
    std::string _tileFilePath;
    MovieProgress _progress;
    bool _cancelFlag = false;
    std::vector<PendingSample> _pending;
};

}  // namespace save
