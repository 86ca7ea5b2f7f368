// Small whole camera files, one of each kind the parse library tells apart, built with the
// writers of this folder. Values are plain constants so that tests can check them.
#pragma once

#include "TiffWriter.h"
#include "VkfHeapWriter.h"

namespace qltest {

struct CameraFileValues {
    static constexpr const char* kMake = "ORVAN";
    static constexpr const char* kModel = "Orvan Test 100";
    static constexpr uint16_t kWidth = 640;
    static constexpr uint16_t kHeight = 480;
    static constexpr const char* kDateTimeOriginal = "2021:07:04 12:34:56";
    static constexpr uint16_t kOrientation = 6;  // turned 90 degrees
    static constexpr uint32_t kFocalLength[2] = {180, 10};
    static constexpr uint32_t kFocalPlaneX[2] = {640000, 209};
    static constexpr uint32_t kFocalPlaneY[2] = {480000, 156};
    static constexpr uint16_t kFocalPlaneUnit = 2;
    static constexpr uint16_t kThumbWidth = 16;
    static constexpr uint16_t kThumbHeight = 8;
};

// IFD0 with Make, Model, Orientation, resolutions and the Exif IFD; IFD1 with a JPEG thumbnail.
TiffIfd exifIfd0(const Bytes& thumbnailJpeg);
// Exif IFD: DateTimeOriginal, FocalLength, focal-plane resolution, pixel dimensions.
TiffIfd exifSubIfd();

// "Exif\0\0" + TIFF of exifIfd0, with a tiny real JPEG as the IFD1 thumbnail.
Bytes minimalExifBlock(Endian order = Endian::Little);
// SOI, JFIF APP0, Exif APP1, frame header, scan, EOI.
Bytes jfifExifJpeg(Endian order = Endian::Little);
// SOI, XMP APP1, Exif APP1, frame, scan, EOI.
Bytes xmpFirstJpeg();
// SOI, JFIF APP0, APP0 with a "JPGM" heap, frame, scan, EOI.
Bytes jfifHeapJpeg();
// The image-properties heap that heap files and heap JPEGs carry.
VkfHeapWriter imagePropertiesHeap(Endian order, uint32_t formatWord);
// A "KMDR" heap file: root records 0x2007 (full JPEG), 0x2008 (thumbnail) and the 0x300A sub-heap.
Bytes minimalKmdrFile(Endian order = Endian::Little);
// A TIFF file whose IFD0 points to an Exif IFD, with strip data.
Bytes exifTiff(Endian order = Endian::Little);
// A TIFF-based RAW file: IFD0 with PhotometricInterpretation and a "TIFP" heap in tag 37401.
Bytes tiffRawFile(Endian order = Endian::Little, uint32_t ifd0Offset = 8);
// An Exif JPEG of the maker with a maker note (self-sized shooting arrays, text tags) that was
// moved after the camera wrote it, so it ends with the byte-order footer.
Bytes makerNoteJpeg(Endian order = Endian::Little);
// A JPEG with ICC, IIM, XMP and multi-picture segments around an Exif block.
Bytes payloadJpeg();
// Starts "II" but is neither TIFF, heap nor JPEG.
Bytes notACameraFile();

}  // namespace qltest
