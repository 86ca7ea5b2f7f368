/*
 * Builds the panorama movie in two stages, each with its own work file. setParam records the
 * settings and creates both files, so it must succeed before saveToFile, which runs
 * createTileMoview, createQTVRMovieVers2x0 and PutInPlace in that order and stops at the first
 * failure. The tile movie reaches the second stage only through its file, which createPanoTrack
 * reads back. While the tracks are built, _pending collects their samples in file order, and
 * WriteVrFile then turns that list into offsets and data. _cancelFlag carries a refusal from the
 * progress callback out of the strip loop.
 */
#include "CQuickTimeVR.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "FinalImageWriter.h"
#include "bytes/ByteBuffer.h"
#include "files/PrivateTempFolder.h"
#include "image/ImageFile.h"
#include "image/Orientation.h"
#include "movie/MovieDataFile.h"
#include "movie/StripEncoder.h"
#include "movie/TileCodec.h"

namespace save {

namespace {

using platform::ByteWriter;
using platform::FindTileCodec;
using platform::ImageCode;
using platform::ImageFile;
using platform::ImageDescription;
using platform::ImageFormat;
using platform::ImageStatus;
using platform::Movie;
using platform::MovieDataFile;
using platform::MovieSample;
using platform::MovieTrack;
using platform::PrivateTempFolder;
using platform::QtAtom;
using platform::QtAtomContainer;
using platform::RgbImage;
using platform::StripEncoder;
using platform::TileCodec;

// Track volume is 8.8 fixed point, so 0x100 is 1.0.
constexpr uint32_t kFullVolume = 0x100;
constexpr const char* kMovieFileType = "MooV";

ImageStatus Fail(ImageCode code, const std::string& reason, int error = 0)
{
    return ImageStatus::Fail(code, reason, error);
}

// Also empties a file that is already there. The close counts too: a file that cannot be closed
// cleanly is reported as not made.
bool CreateEmpty(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    return file && std::fclose(file) == 0;
}

std::vector<uint8_t> FileType()
{
    ByteWriter w;
    // The leading 20 is the atom's own length: five fields of four bytes. WriteVrFile adds the
    // size of these bytes when it places the samples, so a longer atom needs only this number
    // changed with it.
    w.BE32(20), w.Code("ftyp"), w.Code("qt  "), w.BE32(0x200), w.Code("qt  ");
    return std::move(w.bytes());
}

// The 16 bytes every stored sample description begins with.
std::vector<uint8_t> DescriptionHeader(const char* format, size_t totalSize)
{
    ByteWriter w;
    w.BE32(uint32_t(totalSize));
    w.Code(format);
    w.BE32(0);
    w.BE16(0);
    w.BE16(0);  // data reference index, as the VR track's description has it
    return std::move(w.bytes());
}

std::vector<uint8_t> ImagingData(uint32_t mode, uint32_t quality, uint32_t directDraw)
{
    ByteWriter w;
    w.BE16(2), w.BE16(0);
    w.BE32(mode);
    w.BE32(7);  // correction, quality and direct draw are valid
    w.BE32(2);  // full correction
    w.BE32(quality);
    w.BE32(directDraw);
    w.Zeros(6 * 4 + 2 * 4);
    return std::move(w.bytes());
}

// A track of the given media kind and picture size, silent unless given a volume.
MovieTrack MakeTrack(uint32_t id, const char* mediaType, const char* handlerName, uint32_t width, uint32_t height,
                     uint32_t mediaTimeScale, uint16_t volume = 0)
{
    MovieTrack track;
    track.id = id;
    track.mediaType = mediaType;
    track.handlerName = handlerName;
    track.width = width;
    track.height = height;
    track.volume = volume;
    track.mediaTimeScale = mediaTimeScale;
    return track;
}

}  // namespace

// Works from the right edge leftwards. For a width of 50, strips are 2 wide with remainder 2, and
// the origins run 48, 45, 42, 40, 38 and so on down to 0: the first two steps are 3, the others 2.
// Below 24 columns the width is 0 and origins stays empty, so callers must check stripWidth before
// indexing it.
StripPlan PlanStrips(int panoramaWidth)
{
    StripPlan plan;
    plan.stripWidth = int(double(panoramaWidth) / kStripCount);
    if (plan.stripWidth < 1)
        return plan;
    int remainder = panoramaWidth % kStripCount;
    double x = double(panoramaWidth - plan.stripWidth);
    for (int k = 0; k < kStripCount; ++k) {
        plan.origins.push_back(int(x));
        x -= plan.stripWidth;
        if (remainder > 0) {
            x -= 1;
            --remainder;
        }
    }
    return plan;
}

float HalfVerticalAngle(int height, int stripWidth, float horiAngle)
{
    // The cylinder's circumference in pixels; kept as the float the original arithmetic
    // gives, and 3.14159 where a finer pi would change the stored angles.
    float circumference = float(stripWidth * 8640) / horiAngle;
    double t = std::atan(height * 3.14159 / double(circumference)) * 180 / 3.14159;
    return float(t);
}

// ---------------------------------------------------------------------------------------

ImageStatus CQuickTimeVR::conveToQTVR(const std::string& bmpPath, int16_t depth, float horiAngle,
                                      int viewWidth, int viewHeight, const std::string& codec,
                                      uint32_t spatialQuality, const std::string& destination,
                                      const std::string& creator, const MovieProgress& progress,
                                      const std::string& workFolder)
{
    // The writer lives only for this call, and its destructor clears the work files on each way
    // out.
    CQuickTimeVR writer(workFolder, progress);
    ImageStatus set = writer.setParam(bmpPath, depth, horiAngle, viewWidth, viewHeight, codec, spatialQuality);
    if (!set.ok())
        return set;
    return writer.saveToFile(destination, creator);
}

CQuickTimeVR::CQuickTimeVR(std::string workFolder, MovieProgress progress)
    : _workFolder(std::move(workFolder)), _progress(std::move(progress))
{
}

CQuickTimeVR::~CQuickTimeVR()
{
    RemoveWorkFiles();
}

ImageStatus CQuickTimeVR::setParam(const std::string& bmpPath, int16_t depth, float horiAngle,
                                   int viewWidth, int viewHeight, const std::string& codec,
                                   uint32_t spatialQuality)
{
    _srcFile = bmpPath;
    _depth = depth;
    _horiAngle = horiAngle;
    _panoramaWidth = viewWidth;
    _panoramaHeight = viewHeight;
    _codec = codec;
    _spatialQuality = spatialQuality;
    // The folder is looked up once and kept, so a later setParam on the same writer reuses it.
    if (_workFolder.empty()) {
        PrivateTempFolder& folder = PrivateTempFolder::Process();
        if (!folder.ok())
            return Fail(ImageCode::WriteFailed, folder.error());
        _workFolder = folder.path();
    }
    // The names are fixed, so writers given the same folder use the same two files.
    _tempFilePath = _workFolder + "/.temp";
    _tileFilePath = _workFolder + "/.tile";
    if (!CreateEmpty(_tempFilePath) || !CreateEmpty(_tileFilePath)) {
        // Read before the cleanup, because std::remove may overwrite errno.
        int error = errno;
        RemoveWorkFiles();
        return Fail(ImageCode::WriteFailed, "the movie's work files cannot be made", error);
    }
    return ImageStatus::Ok();
}

// A refusal is remembered: once the callback has answered false, this keeps returning false until
// saveToFile resets the flag. Without a callback nothing cancels.
bool CQuickTimeVR::Proceed(int percent)
{
    if (_progress && !_progress(percent))
        _cancelFlag = true;
    return !_cancelFlag;
}

// May run more than once, as saveToFile and the destructor both call it; removing a file that is
// already gone fails and the result is ignored. The paths are empty until setParam has run.
void CQuickTimeVR::RemoveWorkFiles()
{
    if (!_tempFilePath.empty())
        std::remove(_tempFilePath.c_str());
    if (!_tileFilePath.empty())
        std::remove(_tileFilePath.c_str());
}

ImageStatus CQuickTimeVR::saveToFile(const std::string& destination, const std::string& creator)
{
    _cancelFlag = false;
    // The list is only appended to while the movie is built, so entries left from an earlier run
    // would be written into this one.
    _pending.clear();
    // The callback is asked once before any work. The last question comes with 100 percent, after
    // the final strip; building and placing the VR movie ask nothing more.
    ImageStatus status = Proceed(0) ? createTileMoview() : Fail(ImageCode::Cancelled, "cancelled");
    if (status.ok())
        status = createQTVRMovieVers2x0();
    if (status.ok())
        status = PutInPlace(destination, creator);
    RemoveWorkFiles();
    return status;
}

ImageStatus CQuickTimeVR::PutInPlace(const std::string& destination, const std::string& creator)
{
    FinalImageWrite write;
    write.destination = destination;
    // The encoder here is a plain copy of the finished work file, from offset 0 over its whole
    // size. The temporary name, the type and creator and the rename are left to WriteFinalImage.
    write.encode = [this](const std::string& path) {
        MovieDataFile copy;
        std::error_code sizeError;
        uint64_t size = std::filesystem::file_size(_tempFilePath, sizeError);
        bool copied = !sizeError && copy.Create(path) && copy.CopyFrom(_tempFilePath, 0, size);
        // Kept from before Close, so the error of a failed copy is the one reported; the error
        // after Close is used only when this one is 0.
        int error = copy.error();
        // Close stands first so that it runs even when the copy has failed.
        copied = copy.Close() && copied;
        return copied ? ImageStatus::Ok()
                      : Fail(ImageCode::WriteFailed, "the movie cannot be written", error ? error : copy.error());
    };
    write.hfsType = kMovieFileType;
    write.creator = creator;
    const WriteResult result = WriteFinalImage(write);
    switch (result.step) {
    case WriteStep::Saved: return ImageStatus::Ok();
    case WriteStep::Encoding: return result.status;
    case WriteStep::NoTemporaryFile: return Fail(ImageCode::WriteFailed, "the movie cannot be written");
    case WriteStep::Codes:
        return Fail(ImageCode::WriteFailed, "the movie's type and creator cannot be stored: " + result.status.reason);
    case WriteStep::Stopped:  // the movie asks nothing once its file is complete
    case WriteStep::PuttingInPlace: break;
    }
    return Fail(ImageCode::WriteFailed, "the movie cannot be put in place", result.status.systemError);
}

// A strip T wide and H high comes out H wide and T high, which is why the tile track, its
// description and PanoSample take H as a width.
void CQuickTimeVR::rotateImage(const RgbImage& source, RgbImage& destination)
{
    destination = RotateCounterClockwise(source, 90);
}

ImageStatus CQuickTimeVR::createTileMoview()
{
    ImageFile panorama;
    if (ImageStatus read = ReadImageFile(_srcFile, panorama); !read.ok())
        return read;
    // The strips follow the size of the picture as read; the width and height given to setParam go
    // only into the VR and panorama tracks.
    const int W = panorama.pixels.width, H = panorama.pixels.height;
    const StripPlan plan = PlanStrips(W);
    const int T = plan.stripWidth;
    // Guards the worker below, which indexes plan.origins: the list is empty when the strips have
    // no width.
    if (T < 1)
        return Fail(ImageCode::Unsupported, "the panorama is narrower than the movie's 24 strips");
    const TileCodec* codec = FindTileCodec(_codec);
    if (!codec || !codec->available())
        return Fail(ImageCode::Unsupported, "the codec '" + _codec + "' is not available");
    // The tiles are H wide: the description's 16-bit width and the codec's own limit.
    if (H > 65535)
        return Fail(ImageCode::TooLarge, "the panorama is too high for a movie");
    // The JPEG limits apply whichever codec was named, and to the turned strip, H wide and T high.
    if (ImageStatus limits = CheckFormatLimits(ImageFormat::Jpeg, H, T); !limits.ok())
        return limits;

    MovieDataFile tile;
    if (!tile.Create(_tileFilePath) || !tile.BeginMediaData())
        return Fail(ImageCode::WriteFailed, "the tile movie cannot be written", tile.error());
    MovieTrack track = MakeTrack(1, "vide", "Video Media Handler", uint32_t(H), uint32_t(T), kTileTimeScale);
    track.sampleDescription = ImageDescription(*codec, H, T, _spatialQuality, _depth);

    // Quality and grey are local copies so that the worker function captures values and not this;
    // rotateImage is static for the same use. Strips still in hand after a cancel therefore do not
    // touch the writer.
    const uint32_t quality = _spatialQuality;
    const bool grey = codec->StoresGrey(_depth);
    // The strips are compressed ahead on other threads; they are written, and the progress
    // told, here in their order. The threads share the panorama, which outlives a cancel.
    auto pixels = std::make_shared<const RgbImage>(std::move(panorama.pixels));
    StripEncoder strips(kStripCount, [pixels, plan, codec, quality, grey, T, H](int index, std::vector<uint8_t>& out) {
        RgbImage strip, rotated;
        strip.Resize(T, H);
        // Reading T columns from each origin skips the columns that PlanStrips left out; they
        // appear in no tile.
        const int x = plan.origins[size_t(index)];
        for (int y = 0; y < H; ++y)
            std::memcpy(strip.row(y), pixels->pixel(x, y), size_t(T) * 3);
        rotateImage(strip, rotated);
        return codec->encode(rotated, quality, grey, out);
    });
    std::vector<uint8_t> compressed;
    for (int k = 1; k <= kStripCount; ++k) {
        if (ImageStatus encoded = strips.take(k - 1, compressed); !encoded.ok())
            return encoded;
        // The position is taken before the write, since it is the offset at which this strip
        // starts in the tile file.
        MovieSample sample{tile.position(), uint32_t(compressed.size()), kStripDuration};
        if (!tile.Write(compressed))
            return Fail(ImageCode::WriteFailed, "the tile movie cannot be written", tile.error());
        track.samples.push_back(sample);
        // Integer division gives 4 after the first strip, 50 after the twelfth and 100 after the
        // last. A refusal at 100 still cancels, although every strip is written by then.
        if (!Proceed(100 * k / kStripCount)) {
            // A cancel is answered at once; the strips in hand end on their own.
            strips.abandon();
            break;
        }
    }
    if (_cancelFlag) {
        tile.Close();
        return Fail(ImageCode::Cancelled, "cancelled");
    }
    // 24 strips of 300 units make 7200, or 12 seconds at 600 units a second. The track duration
    // can take the same number only because the tile movie's time scale equals the media's.
    track.mediaDuration = uint64_t(kStripCount) * kStripDuration;
    track.duration = uint32_t(track.mediaDuration);
    track.edits.push_back({track.duration, 0, 0x10000});
    Movie movie;
    movie.timeScale = kTileTimeScale;
    movie.duration = track.duration;
    movie.nextTrackId = 2;
    movie.tracks.push_back(std::move(track));
    // The movie atom follows the media data here, so the sample offsets are already final when it
    // is built. WriteVrFile puts its atom first and has to work them out in advance.
    tile.EndMediaData();
    tile.Write(BuildMovieAtom(movie));
    int error = tile.error();
    if (!tile.Close())
        return Fail(ImageCode::WriteFailed, "the tile movie cannot be written", error ? error : tile.error());
    return ImageStatus::Ok();
}

// Fills two containers with different destinations: world becomes part of the VR track's sample
// description, node becomes that track's one sample. The node ID 1 must agree in three places: the
// default node in 'vrsc', the 'vrni' atom and the 'ndhd' header. nodeType must be a four-character
// code and goes into both the location and the node header.
void CQuickTimeVR::createVRWorld(QtAtomContainer& world, QtAtomContainer& node, const char* nodeType)
{
    ByteWriter header;
    header.BE16(2), header.BE16(0);
    header.BE32(0);  // name atom ID
    header.BE32(1);  // default node ID
    header.BE32(0);  // world flags
    header.BE32(0), header.BE32(0);
    world.Insert(nullptr, "vrsc", 1, 1, std::move(header.bytes()));

    QtAtom* imaging = world.Insert(nullptr, "imgp", 1, 1);
    world.Insert(imaging, "impn", 0, 0, ImagingData(2, 0x100, 1));  // while the view moves
    world.Insert(imaging, "impn", 0, 0, ImagingData(1, 0x300, 0));  // at rest

    QtAtom* nodes = world.Insert(nullptr, "vrnp", 1, 1);
    QtAtom* nodeId = world.Insert(nodes, "vrni", 1, 0);
    ByteWriter location;
    location.BE16(2), location.BE16(0);
    location.Code(nodeType);
    location.BE32(0), location.BE32(0);  // location flags and data
    location.BE32(0), location.BE32(0);
    world.Insert(nodeId, "nloc", 1, 1, std::move(location.bytes()));

    ByteWriter nodeHeader;
    nodeHeader.BE16(2), nodeHeader.BE16(0);
    nodeHeader.Code(nodeType);
    nodeHeader.BE32(1);  // node ID
    nodeHeader.BE32(0), nodeHeader.BE32(0);  // name and comment atom IDs
    nodeHeader.BE32(0), nodeHeader.BE32(0);
    node.Insert(nullptr, "ndhd", 1, 1, std::move(nodeHeader.bytes()));
}

QtAtomContainer CQuickTimeVR::PanoSample(int imageWidth, int imageHeight, float horiAngle,
                                         uint32_t imageTrackIndex)
{
    // The image is the turned strip, so its width is the panorama's height and its height is one
    // strip's width.
    const int H = imageWidth, T = imageHeight;
    const float t = HalfVerticalAngle(H, T, horiAngle);
    ByteWriter w;
    w.BE16(2), w.BE16(0);
    w.BE32(imageTrackIndex);
    w.BE32(0);  // hot spot track index
    w.BEFloat(0), w.BEFloat(horiAngle);       // pan
    w.BEFloat(-t), w.BEFloat(t);              // tilt
    // For a half angle of 45 degrees the tilt runs from -45 to 45, the field of view reaches 90,
    // and the default view opens at 0.8 of that, 72.
    w.BEFloat(0), w.BEFloat(2 * t);           // field of view
    w.BEFloat(0), w.BEFloat(0);               // default pan and tilt
    w.BEFloat(float(2 * t * 0.8));            // default field of view
    w.BE32(uint32_t(H));
    // The size of all strips together, without the left-out columns: a panorama 50 wide gives 48.
    w.BE32(uint32_t(T * kStripCount));
    // The strips form one column of 24 rows, because each was turned before it was stored.
    w.BE16(1), w.BE16(kStripCount);           // image frames
    w.BE32(0), w.BE32(0);                     // hot spot size
    w.BE16(0), w.BE16(0);                     // hot spot frames
    w.BE32(0);                                // flags
    w.BE32(0);                                // panorama type
    w.BE32(0);
    QtAtomContainer sample;
    sample.Insert(nullptr, "pdat", 1, 1, std::move(w.bytes()));
    return sample;
}

// The copied samples keep their offsets in the source file, so the caller must save those before
// WriteVrFile replaces them. The destination's time scale must be set beforehand, and neither
// duration nor the source's time scale may be zero. On failure the destination and the output
// arguments are unchanged.
ImageStatus CQuickTimeVR::importVideoTrack(const Movie& source, Movie& destination, uint32_t duration,
                                           int& width, int& height, size_t& track)
{
    const MovieTrack* video = source.TrackOfType("vide");
    if (!video)
        return Fail(ImageCode::Damaged, "the tile movie has no video track");
    MovieTrack copy = *video;
    copy.id = destination.nextTrackId++;
    copy.flags &= ~1u;  // disabled: the panorama track draws from it, not the movie
    copy.duration = duration;
    // Inserted whole at time 0 and scaled to `duration`: the edit plays the media faster
    // by the ratio of the two lengths in movie time.
    uint64_t inserted = uint64_t(video->duration) * destination.timeScale / source.timeScale;
    uint32_t rate = uint32_t(inserted * 0x10000 / duration);
    copy.edits = {{duration, 0, rate}};
    width = int(copy.width);
    height = int(copy.height);
    destination.tracks.push_back(std::move(copy));
    destination.duration = std::max(destination.duration, duration);
    // An index is handed back and not a reference, since a later push_back may move the tracks.
    track = destination.tracks.size() - 1;
    return ImageStatus::Ok();
}

// qtvrTrack and panoTrack are indexes into movie.tracks, while the references stored in the file
// use track IDs. The VR track points to the panorama track, which points to the image track.
ImageStatus CQuickTimeVR::createPanoTrack(Movie& movie, size_t qtvrTrack, size_t panoTrack)
{
    Movie tile;
    std::string reason;
    if (!ReadMovieFile(_tileFilePath, tile, reason))
        return Fail(ImageCode::Damaged, "the tile movie cannot be read: " + reason);
    int H = 0, T = 0;
    size_t imageTrack = 0;
    ImageStatus imported = importVideoTrack(tile, movie, kNodeDuration, H, T, imageTrack);
    uint32_t imageIndex = 0;
    movie.tracks[qtvrTrack].references.push_back({"pano", {movie.tracks[panoTrack].id}});
    if (imported.ok()) {
        movie.tracks[panoTrack].references.push_back({"imgt", {movie.tracks[imageTrack].id}});
        // Counts from 1 within the panorama track's 'imgt' references; 0 stands for no image
        // track.
        imageIndex = 1;
        const MovieTrack& image = movie.tracks[imageTrack];
        for (size_t i = 0; i < image.samples.size(); ++i)
            _pending.push_back({imageTrack, i, true, image.samples[i].offset, {}});
    }
    // Taken only after the import, whose push_back can move the tracks and leave an earlier
    // reference dangling.
    MovieTrack& pano = movie.tracks[panoTrack];
    pano.sampleDescription = DescriptionHeader("pano", 16);
    pano.samples.push_back({0, 0, kNodeDuration});
    pano.mediaDuration = kNodeDuration;
    std::vector<uint8_t> sample = PanoSample(H, T, _horiAngle, imageIndex).Serialize();
    _pending.push_back({panoTrack, 0, false, 0, std::move(sample)});
    // Without an image track the movie has nothing to show.
    return imported;
}

// Appends an entry and does not replace an earlier one, so call it once a movie. The type must be
// a four-character code.
int CQuickTimeVR::setControllerType(Movie* movie, const char* controllerType)
{
    if (!movie)
        return -50;
    ByteWriter w;
    w.Code(controllerType);
    movie->userData.push_back({"ctyp", std::move(w.bytes())});
    return 0;
}

ImageStatus CQuickTimeVR::createQTVRMovieVers2x0()
{
    Movie movie;
    movie.timeScale = kVrTimeScale;
    // IDs are handed out in order: 1 for the VR track, 2 for the panorama track, 3 for the
    // imported image track.
    movie.nextTrackId = 1;

    MovieTrack qtvr = MakeTrack(movie.nextTrackId++, "qtvr", "QTVR Media Handler", uint32_t(_panoramaWidth),
                                uint32_t(_panoramaHeight), kVrTimeScale, kFullVolume);
    QtAtomContainer world, node;
    createVRWorld(world, node, "pano");
    std::vector<uint8_t> worldBytes = world.Serialize();
    qtvr.sampleDescription = DescriptionHeader("qtvr", worldBytes.size() + 16);
    qtvr.sampleDescription.insert(qtvr.sampleDescription.end(), worldBytes.begin(), worldBytes.end());
    // Offset and size are placeholders; WriteVrFile fills them in from the matching _pending
    // entry.
    qtvr.samples.push_back({0, 0, kNodeDuration});
    qtvr.mediaDuration = kNodeDuration;
    qtvr.duration = kNodeDuration;
    qtvr.edits.push_back({kNodeDuration, 0, 0x10000});
    movie.tracks.push_back(std::move(qtvr));
    // The leading 0 is the VR track's index in movie.tracks, so that track must stay first. This
    // entry also leads the file's media data, followed by the strips and then the panorama sample.
    _pending.push_back({0, 0, false, 0, node.Serialize()});

    MovieTrack pano = MakeTrack(movie.nextTrackId++, "pano", "Panorama Media Handler", uint32_t(_panoramaWidth),
                                uint32_t(_panoramaHeight), kVrTimeScale);
    pano.duration = kNodeDuration;
    pano.edits.push_back({kNodeDuration, 0, 0x10000});
    movie.tracks.push_back(std::move(pano));
    movie.duration = kNodeDuration;

    // 0 and 1 are the positions at which the two tracks were pushed above.
    if (ImageStatus made = createPanoTrack(movie, 0, 1); !made.ok())
        return made;
    setControllerType(&movie, "qtvr");
    return WriteVrFile(movie);
}

ImageStatus CQuickTimeVR::WriteVrFile(Movie& movie)
{
    const std::vector<uint8_t> fileType = FileType();
    // The movie atom comes first, so the sample offsets depend on its size; its size in
    // turn only changes when an offset passes 4 GB, so a few passes settle it.
    std::vector<uint8_t> moov;
    size_t moovSize = 0;
    for (int pass = 0; pass < 4; ++pass) {
        // The first sample follows the file type atom, the movie atom and the 16 bytes of the
        // media data header. With a movie atom of 5000 bytes, the first pass starts at 20 + 0 + 16
        // = 36 and only measures; the second starts at 5036, and if the size is again 5000 the
        // offsets are right.
        uint64_t at = fileType.size() + moovSize + 16;
        for (PendingSample& p : _pending) {
            MovieSample& s = movie.tracks[p.track].samples[p.sample];
            s.offset = at;
            // Tile samples already have their size from the tile movie.
            if (!p.fromTile)
                s.size = uint32_t(p.bytes.size());
            at += s.size;
        }
        moov = BuildMovieAtom(movie);
        // The loop must end here, with an atom built from offsets that assumed its own size.
        if (moov.size() == moovSize)
            break;
        moovSize = moov.size();
    }
    MovieDataFile file;
    bool ok = file.Create(_tempFilePath) && file.Write(fileType) && file.Write(moov) && file.BeginMediaData();
    // Must follow the same order as the offset loop, with nothing written in between, or the
    // stored offsets would point at the wrong bytes.
    for (const PendingSample& p : _pending) {
        if (!ok)
            break;
        const MovieSample& s = movie.tracks[p.track].samples[p.sample];
        ok = p.fromTile ? file.CopyFrom(_tileFilePath, p.sourceOffset, s.size) : file.Write(p.bytes);
    }
    ok = ok && file.EndMediaData();
    int error = file.error();
    // Close is called first, so the file is closed even after a failed write.
    if (!file.Close() || !ok)
        return Fail(ImageCode::WriteFailed, "the movie cannot be written", error ? error : file.error());
    return ImageStatus::Ok();
}

}  // namespace save
