// Reading and writing photographs and panoramas in every format we know, in one place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/ImageFormat.h"
#include "image/ImageStatus.h"
#include "image/RgbImage.h"

namespace platform {

// The largest picture we take into memory (about 3 GB of pixels); a header that claims
// more is refused before anything is allocated for it.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 30;

struct ImageFile {
    RgbImage pixels;
    ImageFormat format = ImageFormat::Unknown;
    SourceDepth depth;
    // The Exif orientation the file records (1-8), whether or not it was applied.
    int orientation = 1;
};

struct ReadOptions {
    // Turn a JPEG or TIFF upright by its orientation; the arrange phase turns photos
    // itself from the shooting information, so it reads them as stored.
    bool applyOrientation = true;
    // Asked with the picture's size as stored once the header of a TIFF is read, before any
    // pixel is decoded; a refusal it answers ends the read with that status, so that a photo
    // the caller would refuse for its size costs no decode.
    std::function<ImageStatus(int width, int height)> checkSize;
};

// A JPEG or APP/COM segment written right after the start of a JPEG stream.
struct JpegSegment {
    int marker = 0xE1;  // 0xE0-0xEF for APP0-APP15, 0xFE for a comment
    std::vector<uint8_t> payload;
};

struct WriteOptions {
    int jpegQuality = 100;                 // 1-100
    std::vector<JpegSegment> jpegSegments; // Exif and the like, passed through as given
    bool tiffLzw = false;                  // uncompressed unless asked
};

// Finds the format by content and reads the first picture of the file.
ImageStatus ReadImageFile(const std::string& path, ImageFile& out, const ReadOptions& options = {});

// Writes to `path` directly; callers that must not damage an existing file write to a
// sibling temporary file and rename it (see save/StillImageSaver.h).
ImageStatus WriteImageFile(const std::string& path, ImageFormat format, const RgbImage& image,
                           const WriteOptions& options = {});

// Each format's own hard limits, as a table; WriteImageFile refuses a picture beyond them
// instead of writing a file that readers would take wrongly.
struct FormatLimits {
    ImageFormat format;
    int maxWidth;
    int maxHeight;
    uint64_t maxFileBytes;  // for uncompressed formats whose offsets are 32-bit
};
const FormatLimits& LimitsOf(ImageFormat format);
// Ok, or TooLarge with a reason naming the limit.
ImageStatus CheckFormatLimits(ImageFormat format, int width, int height);

// The file opened for reading when it is a regular file, else null (errno ENODEV for
// anything else): a named pipe is never waited on, nor a device read without end.
FILE* OpenRegularFile(const std::string& path);

// The whole file in memory, for the formats we parse ourselves; refuses files above
// `maxBytes`.
ImageStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                          uint64_t maxBytes = uint64_t(4) << 30);
// Writes and flushes the bytes; WriteFailed when any of it did not reach the file.
ImageStatus WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace platform
