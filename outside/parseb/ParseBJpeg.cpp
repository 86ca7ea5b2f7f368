/*
 * Walks the marker segments of a JPEG in memory to find its size or its Exif thumbnail. Both walks
 * step by the big-endian segment length and stop at the start of scan, where compressed data
 * begins. libexif takes the Exif block apart.
 */
#include <cstring>

#include <libexif/exif-data.h>

#include "ParseBFile.h"

namespace parseb {

bool JpegSize(std::span<const uint8_t> j, uint16_t* width, uint16_t* height)
{
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= j.size()) {
        if (j[at] != 0xFF)
            return false;
        const uint8_t marker = j[at + 1];
        const size_t length = (size_t(j[at + 2]) << 8) | j[at + 3];
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > j.size())
                return false;
            *height = uint16_t((j[at + 5] << 8) | j[at + 6]);
            *width = uint16_t((j[at + 7] << 8) | j[at + 8]);
            return true;
        }
        if (marker == 0xDA || length < 2)
            return false;
        // The length counts its own 2 bytes but not the marker's: length 16 moves on by 18.
        at += 2 + length;
    }
    return false;
}

std::vector<uint8_t> ExifThumbnail(std::span<const uint8_t> j)
{
    size_t at = 2;
    while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xDA) {
        const size_t length = (size_t(j[at + 2]) << 8) | j[at + 3];
        if (length < 2 || at + 2 + length > j.size())
            break;
        if (j[at + 1] == 0xE1 && length > 8 && std::memcmp(&j[at + 4], "Exif\0\0", 6) == 0) {
            ExifData* ed = exif_data_new_from_data(&j[at + 4], unsigned(length - 2));
            // The thumbnail is copied because exif_data_unref releases the original.
            std::vector<uint8_t> thumb;
            if (ed != nullptr && ed->data != nullptr && ed->size > 0)
                thumb.assign(ed->data, ed->data + ed->size);
            if (ed != nullptr)
                exif_data_unref(ed);
            return thumb;
        }
        at += 2 + length;
    }
    return {};
}

}  // namespace parseb
