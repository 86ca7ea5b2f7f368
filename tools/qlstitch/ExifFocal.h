// What qlstitch takes from a JPEG's Exif data: the orientation and the 35 mm
// equivalent focal length.
#pragma once

#include <string>

namespace qlstitch {

struct ExifFacts {
    int orientation = 1;    // Exif orientation 1-8; 1 when absent
    double focal35mm = -1;  // not above 0 when unknown
};

// width and height: the pixel size of the image as stored, for the sensor size.
ExifFacts ReadExifFacts(const std::string& path, unsigned width, unsigned height);

// The focal-length rule on the raw Exif values (numerator first, as Exif stores them);
// -1 when the engine can make nothing of them.
double Focal35mmFromExif(unsigned focalNum, unsigned focalDen, unsigned xResNum,
                         unsigned xResDen, unsigned yResNum, unsigned yResDen,
                         unsigned unit, unsigned width, unsigned height);

}  // namespace qlstitch
