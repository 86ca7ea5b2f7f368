/*
 * Tells image formats apart in two independent ways: by the leading bytes of an existing file, or
 * by the extension of a name, which needs no file. Both return Unknown when nothing matches.
 */
#include "ImageFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qlstitch {

ImageFormat SniffFormat(const std::string& path)
{
    unsigned char head[4] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ImageFormat::Unknown;
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Checking the count keeps a short file from matching on the zeros that fill the rest of head.
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return ImageFormat::Jpeg;
    // The two TIFF byte orders; memcmp is needed because the signatures contain a NUL.
    if (got == 4 && (!std::memcmp(head, "II*\0", 4) || !std::memcmp(head, "MM\0*", 4)))
        return ImageFormat::Tiff;
    if (got >= 2 && head[0] == 'B' && head[1] == 'M')
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

ImageFormat FormatFromExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "shots.v2/pano" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ImageFormat::Unknown;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "jpg" || ext == "jpeg")
        return ImageFormat::Jpeg;
    if (ext == "tif" || ext == "tiff")
        return ImageFormat::Tiff;
    if (ext == "bmp")
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

}  // namespace qlstitch
