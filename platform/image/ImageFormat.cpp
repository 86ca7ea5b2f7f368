/*
 * Tells image formats apart by a file's leading bytes or by its name. SniffFileFormat reads the
 * first bytes and leaves the verdict to SniffFormat, which tries the fixed signatures first and
 * the PICT test last. FormatFromExtension looks at the path's text alone and never opens the file,
 * so it also serves for files that do not exist yet.
 */
#include "image/ImageFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "image/ImageFile.h"
#include "image/PictFormat.h"

namespace platform {

namespace {

struct ExtensionRow {
    // Lower case and without the dot, as FormatFromExtension compares it with lowered text.
    const char* extension;
    ImageFormat format;
};

constexpr ExtensionRow kExtensions[] = {
    {"jpg", ImageFormat::Jpeg}, {"jpeg", ImageFormat::Jpeg}, {"tif", ImageFormat::Tiff},
    {"tiff", ImageFormat::Tiff}, {"bmp", ImageFormat::Bmp}, {"pct", ImageFormat::Pict},
    {"pict", ImageFormat::Pict},
};

}  // namespace

ImageFormat SniffFormat(const uint8_t* head, size_t size)
{
    // Each size test comes before the bytes are touched, so a short or empty head falls through to
    // the next test.
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return ImageFormat::Jpeg;
    // Both byte orders of TIFF's number 42; memcmp is needed because the signatures contain a zero
    // byte.
    if (size >= 4 && (!std::memcmp(head, "II*\0", 4) || !std::memcmp(head, "MM\0*", 4)))
        return ImageFormat::Tiff;
    if (size >= 2 && head[0] == 'B' && head[1] == 'M')
        return ImageFormat::Bmp;
    // A PICT file has no signature of its own; its 512-byte header is followed by the
    // picture, whose version opcode sits at a fixed place.
    if (LooksLikePict(head, size))
        return ImageFormat::Pict;
    return ImageFormat::Unknown;
}

ImageFormat SniffFileFormat(const std::string& path)
{
    uint8_t head[kSniffBytes] = {};
    FILE* file = OpenRegularFile(path);
    if (!file)
        return ImageFormat::Unknown;
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A short file passes its true count, so the zeros that fill the rest of `head` are not
    // judged.
    return SniffFormat(head, got);
}

ImageFormat FormatFromExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in "shots.v2/photo" the dot is at 5 and
    // the slash at 8, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ImageFormat::Unknown;
    std::string ext = path.substr(dot + 1);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes of
    // non-ASCII names can be.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const ExtensionRow& row : kExtensions)
        if (ext == row.extension)
            return row.format;
    return ImageFormat::Unknown;
}

const char* FormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Pict: return "PICT";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}

}  // namespace platform
