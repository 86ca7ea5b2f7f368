// The built-in lists of stored values the property writer may change, and the names of their
// positions: the Exif list (IFD0, Exif IFD, interoperability IFD, IFD1), the maker-note list and
// the heap list (root records and five sub-heaps). An Exif entry matches only a value stored with
// the listed type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qlParseRecords.h"

namespace qlwrite {

enum ExifEntry : uint8_t {
    kMake, kModel, kOrientation, kXResolution0, kYResolution0, kDateTime, kWidthShort, kHeightShort,
    kWidthLong, kHeightLong, kWhitePoint, kPrimaryChromaticities, kYCbCrCoefficients, kEnterExif,
    kExposureTime, kFNumber, kIsoSpeed, kDateTimeOriginal, kDateTimeDigitized, kShutterSpeed, kAperture,
    kExposureBias, kFlash, kUserComment, kPixelXShort, kPixelYShort, kPixelXLong, kPixelYLong, kFocalLength,
    kFocalPlaneX, kFocalPlaneY, kFocalPlaneUnit, kCompressedBits, kFileSource, kExifVersion, kCustomRendered,
    kExposureMode, kWhiteBalance, kDigitalZoom, kSceneCaptureType, kColorSpace, kGamma, kMakerNote,
    kEnterInterop, kRelatedWidth, kRelatedHeight, kLeaveInterop, kLeaveExif, kNextIfd, kXResolution1,
    kYResolution1, kExifEnd, kExifEntryCount
};
static_assert(kExifEntryCount == 52);

// 46 maker-note tags and the end entry.
constexpr size_t kMakerNoteListLength = 47;

enum HeapEntry : uint8_t {
    kH1803, kH1810, kH100a, kH1804, kH1817, kH180e, kH1026, kHUserComment,
    kHSub3002, kH1805, kH1813, kH1818, kH1807, kH1014, kH1010, kHEnd3002,
    kHSub2804, kHImageType, kH0815, kHEnd2804,
    kHSub2807, kH0810, kH080a, kHSub3004, kH180b, kH080b, kH1812, kHEnd3004, kHEnd2807,
    kHSub300b, kH1029, kH1027, kH1028, kH102a, kH102d, kH1033, kH1834, kH1038, kH1039, kH183b, kH183e,
    kH003f, kH1881, kH1882, kH1081, kH1082, kH1083, kH1084, kH0085, kH1086, kH1087, kH1088, kH1089, kH108a,
    kH108b, kH108c, kH108d, kH108e, kH10ae, kH10b4, kH10b5, kHEnd300b,
    kHEnd, kHeapEntryCount
};
static_assert(kHeapEntryCount == 63);

// Fresh copies of the built-in lists (every entry cleared, every heap request wanted).
void exifWriteList(qlExifPropRequest (&list)[kExifEntryCount]);
void makerNoteWriteList(qlExifPropRequest (&list)[kMakerNoteListLength]);
void heapWriteList(qlHeapRequest (&list)[kHeapEntryCount]);

// The heap record that holds what maker-note tag `tag` holds in an Exif file; 0 for none.
uint16_t heapRecordOfMakerTag(uint16_t tag);

}  // namespace qlwrite
