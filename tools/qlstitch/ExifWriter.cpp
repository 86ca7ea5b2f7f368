/*
 * Builds an Exif block in memory with libexif, choosing a focal-plane resolution that leads back
 * to the wanted 35 mm equivalent. MakeFocalExif creates the data, adds entries through the two
 * helpers, serialises the result and returns a copy. Allocations share one ExifMem, which must
 * outlive the serialised buffer.
 */
#include "ExifWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <libexif/exif-data.h>

namespace qlstitch {

namespace {

// The engine's full-frame diagonal, 2 x 21.635 mm.
const double kFullFrameDiagonal = 43.27;

// Adds a one-component entry whose data the caller still has to fill in. The IFD takes its own
// reference, so dropping ours leaves the returned pointer valid for as long as the data holds the
// entry.
ExifEntry* AddEntry(ExifData* data, ExifMem* mem, ExifIfd ifd, ExifTag tag, ExifFormat format)
{
    ExifEntry* entry = exif_entry_new_mem(mem);
    entry->tag = tag;
    entry->format = format;
    entry->components = 1;
    entry->size = exif_format_get_size(format);
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
    return entry;
}

void AddText(ExifData* data, ExifMem* mem, ExifTag tag, const std::string& text)
{
    ExifEntry* entry = exif_entry_new_mem(mem);
    entry->tag = tag;
    entry->format = EXIF_FORMAT_ASCII;
    // Exif counts the terminating NUL of an ASCII value, so "Canon" has 6 components; c_str()
    // supplies that last byte.
    entry->components = text.size() + 1;
    entry->size = unsigned(entry->components);
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
    std::memcpy(entry->data, text.c_str(), entry->size);
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_unref(entry);
}

}  // namespace

std::vector<unsigned char> MakeFocalExif(double focalMm, double focal35mm, unsigned width,
                                         unsigned height, int orientation, const std::string& make,
                                         const std::string& model, unsigned recorded35mm)
{
    ExifMem* mem = exif_mem_new_default();
    ExifData* data = exif_data_new_mem(mem);
    const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
    // Must match the order passed to the setters below, because they write raw bytes that are
    // later read in the order declared here.
    exif_data_set_byte_order(data, order);

    // Pixels per centimetre of the sensor that makes the equivalent come out right.
    double diagonalPixels = std::sqrt(double(width) * width + double(height) * height);
    // Both focal lengths must be above 0, as each ends up in a divisor. A 50 mm lens with a 50 mm
    // equivalent gives 4.327 cm; 4000 x 3000 pixels have a diagonal of 5000, so the resolution is
    // 1155.535 per cm, stored as 1155535/1000.
    double sensorDiagonalCm = focalMm * kFullFrameDiagonal / focal35mm / 10.0;
    ExifRational focal{ExifLong(std::lround(focalMm * 100)), 100};
    ExifRational resolution{ExifLong(std::lround(diagonalPixels / sensorDiagonalCm * 1000)), 1000};

    exif_set_rational(AddEntry(data, mem, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, EXIF_FORMAT_RATIONAL)->data,
                      order, focal);
    // Pixels are taken as square, so both axes get the same resolution.
    for (ExifTag tag : {EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION})
        exif_set_rational(AddEntry(data, mem, EXIF_IFD_EXIF, tag, EXIF_FORMAT_RATIONAL)->data,
                          order, resolution);
    // Unit 3 is the centimetre in Exif, matching the resolution computed above.
    exif_set_short(AddEntry(data, mem, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT,
                            EXIF_FORMAT_SHORT)->data,
                   order, 3);
    if (recorded35mm > 0)
        exif_set_short(AddEntry(data, mem, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM,
                                EXIF_FORMAT_SHORT)->data,
                       order, ExifShort(recorded35mm));

    if (!make.empty())
        AddText(data, mem, EXIF_TAG_MAKE, make);
    if (!model.empty())
        AddText(data, mem, EXIF_TAG_MODEL, model);
    // A reader takes a missing orientation as 1, so that value needs no entry.
    if (orientation != 1)
        exif_set_short(AddEntry(data, mem, EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT)->data,
                       order, ExifShort(orientation));

    unsigned char* bytes = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &bytes, &length);
    // Copied before the buffer goes back to the allocator it came from, while our reference still
    // keeps that allocator alive.
    std::vector<unsigned char> block(bytes, bytes + length);
    exif_mem_free(mem, bytes);
    exif_data_unref(data);
    exif_mem_unref(mem);
    return block;
}

}  // namespace qlstitch
