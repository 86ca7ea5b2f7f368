#include "ExifFocal.h"
#include "ExitStatus.h"
#include "Photo.h"
#include "image/ImageFile.h"

namespace qlstitch {

Photo ReadPhoto(const std::string& path)
{
    platform::ImageFile file;
    platform::ImageStatus read = platform::ReadImageFile(path, file);
    Photo photo;
    photo.path = path;
    if (read.ok() && file.format != platform::ImageFormat::Pict) {
        if (file.format == platform::ImageFormat::Jpeg) {
            // The focal rule wants the sensor's pixel size, that is the size as stored.
            bool turned = file.orientation >= 5;
            unsigned storedWidth = unsigned(turned ? file.pixels.height : file.pixels.width);
            unsigned storedHeight = unsigned(turned ? file.pixels.width : file.pixels.height);
            photo.focal35mm = ReadExifFacts(path, storedWidth, storedHeight).focal35mm;
        }
        photo.image = std::move(file.pixels);
        return photo;
    }
    // qlstitch takes the photographs a camera or a scanner gives: no PICT.
    if (read.ok() || (read.code == platform::ImageCode::Unsupported &&
                      file.format == platform::ImageFormat::Unknown))
        throw Failure(kExitUnsupportedFormat, path + ": not a JPEG, TIFF or BMP file");
    switch (read.code) {
    case platform::ImageCode::Unsupported:
        throw Failure(kExitUnsupportedFormat, path + ": unsupported image: " + read.reason);
    case platform::ImageCode::CannotOpen:
        throw Failure(kExitUnreadablePhoto, path + ": " + read.reason);
    default:
        if (read.reason == "is an empty file")
            throw Failure(kExitUnreadablePhoto, path + ": empty file");
        throw Failure(kExitUnreadablePhoto, path + ": damaged or truncated image: " + read.reason);
    }
}

}  // namespace qlstitch
