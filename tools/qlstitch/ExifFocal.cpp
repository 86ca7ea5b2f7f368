#include "ExifFocal.h"

#include <cmath>

#include <libexif/exif-data.h>

#include "qlproc.h"

namespace qlstitch {

namespace {

ExifEntry* Find(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    return exif_content_get_entry(data->ifd[ifd], tag);
}

bool Rational(ExifData* data, ExifTag tag, ExifRational& out)
{
    ExifEntry* entry = Find(data, EXIF_IFD_EXIF, tag);
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1)
        return false;
    out = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    return true;
}

bool Short(ExifData* data, ExifIfd ifd, ExifTag tag, unsigned& out)
{
    ExifEntry* entry = Find(data, ifd, tag);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1)
        return false;
    out = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return true;
}

}  // namespace

double Focal35mmFromExif(unsigned focalNum, unsigned focalDen, unsigned xResNum,
                         unsigned xResDen, unsigned yResNum, unsigned yResDen,
                         unsigned unit, unsigned width, unsigned height)
{
    // The engine divides by these without looking; a zero would give inf or NaN.
    if (!focalNum || !focalDen || !xResNum || !xResDen || !yResNum || !yResDen)
        return -1;
    double focal = -1;
    if (QLPROC_Calc35mmF_DCF(focalDen, focalNum, xResDen, xResNum, yResDen, yResNum,
                             (unsigned short)unit, width, height, &focal) != QLPROC_OK ||
        !std::isfinite(focal))
        return -1;
    return focal;
}

ExifFacts ReadExifFacts(const std::string& path, unsigned width, unsigned height)
{
    ExifFacts facts;
    ExifData* data = exif_data_new_from_file(path.c_str());
    if (!data)
        return facts;
    unsigned orientation = 1;
    if (Short(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, orientation) && orientation >= 1 &&
        orientation <= 8)
        facts.orientation = int(orientation);

    // The camera's own 35 mm equivalent comes first: a photo resized after shooting keeps
    // the focal-plane resolution of the sensor's pixel grid, so the equivalent computed
    // from it over the smaller pixel size comes out two or three times too long.
    unsigned equivalent = 0;
    if (Short(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, equivalent) && equivalent) {
        facts.focal35mm = equivalent;
        exif_data_unref(data);
        return facts;
    }
    ExifRational focal{}, xRes{}, yRes{};
    unsigned unit = 0;
    if (Rational(data, EXIF_TAG_FOCAL_LENGTH, focal) &&
        Rational(data, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, xRes) &&
        Rational(data, EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION, yRes) &&
        Short(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, unit))
        facts.focal35mm = Focal35mmFromExif(focal.numerator, focal.denominator, xRes.numerator,
                                            xRes.denominator, yRes.numerator, yRes.denominator,
                                            unit, width, height);
    exif_data_unref(data);
    return facts;
}

}  // namespace qlstitch
