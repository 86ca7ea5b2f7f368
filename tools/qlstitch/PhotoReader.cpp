#include "DibImage.h"
#include "ExifFocal.h"
#include "ExitStatus.h"
#include "ImageFormat.h"
#include "JpegIo.h"
#include "Orientation.h"
#include "Photo.h"
#include "TiffIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qlstitch {

Photo ReadPhoto(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw Failure(kExitUnreadablePhoto, path + ": no such file");
    if (!S_ISREG(info.st_mode))
        throw Failure(kExitUnreadablePhoto, path + ": not a regular file");
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        throw Failure(kExitUnreadablePhoto, path + ": cannot be read: " + std::strerror(errno));

    Photo photo;
    photo.path = path;
    std::string reason;
    bool unsupported = false;
    bool ok = false;
    switch (SniffFormat(path)) {
    case ImageFormat::Jpeg: {
        Image stored;
        ok = ReadJpeg(path, stored, reason, &unsupported);
        if (ok) {
            ExifFacts facts = ReadExifFacts(path, unsigned(stored.width), unsigned(stored.height));
            photo.image = ApplyOrientation(stored, facts.orientation);
            photo.focal35mm = facts.focal35mm;
        }
        break;
    }
    case ImageFormat::Tiff:
        ok = ReadTiff(path, photo.image, reason);
        break;
    case ImageFormat::Bmp:
        ok = ReadBmp(path, photo.image, reason, &unsupported);
        break;
    case ImageFormat::Unknown:
        if (info.st_size == 0)
            throw Failure(kExitUnreadablePhoto, path + ": empty file");
        throw Failure(kExitUnsupportedFormat, path + ": not a JPEG, TIFF or BMP file");
    }
    if (!ok) {
        if (unsupported)
            throw Failure(kExitUnsupportedFormat, path + ": unsupported image: " + reason);
        throw Failure(kExitUnreadablePhoto, path + ": damaged or truncated image: " + reason);
    }
    return photo;
}

}  // namespace qlstitch
