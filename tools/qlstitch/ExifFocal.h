// What qlstitch takes from a JPEG's Exif data: the orientation and the 35 mm
// equivalent focal length, with where that came from.
#pragma once

#include <string>

namespace qlstitch {

// Where a photo's 35 mm equivalent came from, the surest first.
enum class FocalSource {
    None,             // nothing in the photo tells it
    CameraDatabase,   // the lens's focal length times the crop factor the database gives the body
    RecordedEquivalent,  // the 35 mm equivalent the camera recorded
    FocalPlaneTags,   // the focal-plane resolution tags over the photo's own pixel size
};

struct ExifFacts {
    int orientation = 1;    // Exif orientation 1-8; 1 when absent
    double focal35mm = -1;  // not above 0 when unknown
    FocalSource source = FocalSource::None;
    std::string camera;     // make and model as recorded, "" when absent
    double lensMm = 0;      // the lens's focal length as recorded; 0 when absent
    double cropFactor = 0;  // CameraDatabase: the body's crop factor
};

// width and height: the pixel size of the image as stored, for the sensor size.
ExifFacts ReadExifFacts(const std::string& path, unsigned width, unsigned height);

// Reads the lens database's bodies of the photo's make, as ReadExifFacts would on its first
// call for that make, so that they can be read while the photos are decoded.
void LoadCameraDatabaseFor(const std::string& path);

// The focal-length rule on the raw Exif values (numerator first, as Exif stores them);
// -1 when the engine can make nothing of them.
double Focal35mmFromExif(unsigned focalNum, unsigned focalDen, unsigned xResNum,
                         unsigned xResDen, unsigned yResNum, unsigned yResDen,
                         unsigned unit, unsigned width, unsigned height);

}  // namespace qlstitch
