// The two request tables of the Exif property extraction, filled afresh at each call: one for the
// standard IFDs (IFD0, Exif, interoperability, IFD1) and one for the maker's maker-note IFD. Each
// row has its own destination; rows of capacity 0 receive a block the reader allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "qlParseRecords.h"
#include "runtime/ShortArray.h"

namespace qlexif {

enum ExifRow : uint16_t {
    // IFD0
    kWidthShort, kHeightShort, kWidthLong, kHeightLong, kBitsPerSample, kCompression, kImageDescription, kMake,
    kModel, kOrientation, kSamplesPerPixel, kXResolution, kYResolution, kResolutionUnit, kTransferFunction,
    kSoftware, kDateTime, kArtist, kWhitePoint, kPrimaryChromaticities, kYCbCrCoefficients, kYCbCrPositioning,
    kReferenceBlackWhite, kIfd0Text3432, kEnterExif,
    // Exif IFD
    kExposureTime, kFNumber, kExposureProgram, kSpectralSensitivity, kIsoSpeedRatings, kOecf, kExifVersion,
    kDateTimeOriginal, kDateTimeDigitized, kComponentsConfiguration, kCompressedBitsPerPixel, kShutterSpeedValue,
    kApertureValue, kBrightnessValue, kExposureBiasValue, kMaxApertureValue, kSubjectDistance, kMeteringMode,
    kLightSource, kFlash, kFocalLength, kMakerNote, kUserComment, kSubSecTime, kSubSecTimeOriginal,
    kSubSecTimeDigitized, kFlashpixVersion, kColorSpace, kPixelXShort, kPixelYShort, kPixelXLong, kPixelYLong,
    kRelatedSoundFile, kFlashEnergy, kSpatialFrequencyResponse, kFocalPlaneXResolution, kFocalPlaneYResolution,
    kFocalPlaneResolutionUnit, kSubjectLocation, kExposureIndex, kSensingMethod, kFileSource, kSceneType,
    kCfaPattern, kExif41731, kExif41732, kExif41733, kCustomRendered, kExposureMode, kWhiteBalance,
    kDigitalZoomRatio, kSceneCaptureType, kGamma, kLensSpecification, kEnterInterop,
    // Interoperability IFD
    kInteropIndex, kInteropVersion, kRelatedWidthShort, kRelatedHeightShort, kRelatedWidthLong,
    kRelatedHeightLong, kLeaveInterop, kLeaveExif,
    // IFD1
    kNextIfd, kIfd1WidthShort, kIfd1HeightShort, kIfd1WidthLong, kIfd1HeightLong, kIfd1BitsPerSample,
    kIfd1Photometric, kIfd1StripOffsetsShort, kIfd1StripOffsetsLong, kIfd1Orientation, kIfd1SamplesPerPixel,
    kIfd1RowsPerStripShort, kIfd1RowsPerStripLong, kIfd1StripByteCountsShort, kIfd1StripByteCountsLong,
    kIfd1PlanarConfiguration, kIfd1Compression, kIfd1XResolution, kIfd1YResolution, kIfd1ResolutionUnit,
    kThumbnailLength, kThumbnailOffset,
    kExifEnd,
    kExifRowCount
};

enum MakerNoteRow : uint16_t {
    kTag1, kTag2, kTag3, kTag4, kTag5, kTag6, kTag7, kTag8, kTag9, kTag15, kTag12, kTag17, kTag16, kTag19, kTag21,
    kTag22, kTag18, kTag24, kTag25, kTag26, kTag27, kTag29, kTag31, kTag35, kTag37, kTag39, kTag46, kTag208,
    kTag128, kTag129, kTag144, kTag145, kTag146, kTag147, kTag148, kTag160, kTag161, kTag162, kTag163, kTag164,
    kTag176, kTag177, kTag178, kTag179, kTag174, kTag180, kTag181,
    kMakerNoteEnd,
    kMakerNoteRowCount
};

// A request table and the destinations of its rows.
class RequestTable {
public:
    RequestTable(const qlExifPropRequest* rows, uint16_t count);
    ~RequestTable();
    RequestTable(const RequestTable&) = delete;
    RequestTable& operator=(const RequestTable&) = delete;

    qlExifPropRequest* list() { return requests_.data(); }
    const qlExifPropRequest& row(uint16_t i) const { return requests_[i]; }

    bool found(uint16_t i) const { return requests_[i].found != 0; }
    // The bytes delivered to a found row (its buffer or its allocated block) and their count.
    const uint8_t* bytes(uint16_t i) const;
    uint32_t length(uint16_t i) const { return found(i) ? requests_[i].capacity : 0; }
    uint16_t u16(uint16_t i) const;
    uint32_t u32(uint16_t i) const;
    // Term k of a rational row (0 numerator, 1 denominator, 2 the next numerator, ...).
    uint32_t term(uint16_t i, uint32_t k) const;
    // A text row, up to its first zero or its end.
    const char* text(uint16_t i) const;
    uint32_t textLength(uint16_t i) const;
    qlShortArray shorts(uint16_t i) const { return found(i) ? qlShortArray(bytes(i), length(i)) : qlShortArray(); }
    // Kind 2 rows: the entry's value (offset) and count.
    uint32_t located(uint16_t i) const;

    void markAbsent(uint16_t i) { requests_[i].found = 0; }

private:
    std::vector<qlExifPropRequest> requests_;
    std::vector<uint8_t> storage_;
    std::vector<void*> blocks_;
};

const qlExifPropRequest* exifReadTemplate();
const qlExifPropRequest* makerNoteReadTemplate();
// The two locate rows of TIFF files (ICC profile 34675, IIM 33723) and the end entry.
const qlExifPropRequest* tiffBlobTemplate();

}  // namespace qlexif
