// The file formats of the codec over their libraries: each describes a file held in memory,
// decodes it into rows of 24-bit RGB from the top, or encodes such rows into a file.
#pragma once

#include <cstdint>
#include <vector>

namespace qlcodec {

struct ImageDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t kind = 0;  // 2 JPEG, 3 TIFF, 9 TIFF of 16 bits a sample
    uint8_t bitsPerSample = 8;
    uint8_t components = 3;
    uint16_t xResolution = 180;
    uint16_t yResolution = 180;
};

// Pictures whose sides or pixel count go beyond these are refused before anything is decoded.
constexpr uint32_t kLongestSide = 65535;
constexpr uint64_t kMostPixels = uint64_t(1) << 28;

// QLCODE_TOO_LARGE for a picture beyond the limits above, or whose decode at bytesPerPixel would
// take more memory than the machine can spare for one decoded picture; else 0.
int32_t CheckDecodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel = 3);

struct RgbRows {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // height rows of width x 3 samples
    uint8_t bitsPerSample = 8;  // 16: native 16-bit samples, which only the TIFF encoder takes
};

int32_t DescribeJpeg(const std::vector<uint8_t>& file, ImageDescription& out);
// A file whose data are too short for the frame it declares is refused as damaged before its
// rows are allocated.
int32_t DecodeJpeg(const std::vector<uint8_t>& file, RgbRows& out);
// 0 when the file's data can hold the frame it declares and the picture fits in memory: else
// QLCODE_DAMAGED or QLCODE_TOO_LARGE, as a decode would answer.
int32_t CheckJpegFrame(const std::vector<uint8_t>& file);
// quality 1 to 100; the resolution goes into the JFIF header when it is not 0.
int32_t EncodeJpeg(const RgbRows& rows, int quality, uint16_t xResolution, uint16_t yResolution,
                   std::vector<uint8_t>& file);

// The descriptive tags an Exif-TIFF file carries into the files made from it; texts are
// zero-terminated. A plain block, so that it can travel inside the codec's info objects.
#pragma pack(push, 1)
struct TiffTags {
    char make[64];
    char model[64];
    char dateTime[20];
    char software[64];
    uint16_t orientation;
};
#pragma pack(pop)

int32_t DescribeTiff(const std::vector<uint8_t>& file, ImageDescription& out);
int32_t DecodeTiff(const std::vector<uint8_t>& file, RgbRows& out);
// Rows of 8- or 16-bit samples; tags, when given, are written into the file's first directory.
int32_t EncodeTiff(const RgbRows& rows, uint16_t xResolution, uint16_t yResolution, std::vector<uint8_t>& file,
                   const TiffTags* tags = nullptr);
// The descriptive tags of the first directory.
int32_t ReadTiffTags(const std::vector<uint8_t>& file, TiffTags& tags);
// The thumbnail of the second directory (an Exif-TIFF's IFD1) as rows of RGB.
int32_t DecodeTiffThumbnail(const std::vector<uint8_t>& file, RgbRows& out);

// A 24-bit BMP with a 40-byte information header, bottom-up or top-down.
int32_t EncodeBmp(const RgbRows& rows, bool topDown, std::vector<uint8_t>& file);

// Turns the JPEG by quarter turns clockwise (0 keeps it) without decoding it; the file's data
// must be long enough for its frame, as for a decode.
int32_t RotateJpeg(const std::vector<uint8_t>& file, int quarterTurns, std::vector<uint8_t>& out);
// Drops the APPn and comment segments that follow the SOI, for callers that write their own.
int32_t StripApplicationSegments(std::vector<uint8_t>& file);

bool LooksLikeJpeg(const std::vector<uint8_t>& file);
bool LooksLikeTiff(const std::vector<uint8_t>& file);

}  // namespace qlcodec
