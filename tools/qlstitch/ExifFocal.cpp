#include "ExifFocal.h"

#include <cmath>
#include <cstring>

#include <libexif/exif-data.h>
#include <sys/stat.h>

#include "CameraDatabase.h"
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

// An ASCII entry of IFD0 without the padding cameras leave after it; "" when absent.
std::string Text(ExifData* data, ExifTag tag)
{
    ExifEntry* entry = Find(data, EXIF_IFD_0, tag);
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
        return {};
    std::string text(reinterpret_cast<const char*>(entry->data),
                     strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// "Canon" and "Canon EOS 20D" name one camera, not "Canon Canon EOS 20D".
std::string CameraName(const std::string& make, const std::string& model)
{
    if (make.empty() || model.compare(0, make.size(), make) == 0)
        return model;
    return model.empty() ? make : make + " " + model;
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

    const std::string make = Text(data, EXIF_TAG_MAKE), model = Text(data, EXIF_TAG_MODEL);
    facts.camera = CameraName(make, model);
    ExifRational focal{};
    if (Rational(data, EXIF_TAG_FOCAL_LENGTH, focal) && focal.numerator && focal.denominator)
        facts.lensMm = double(focal.numerator) / focal.denominator;

    // A body the lens database knows gives the equivalent from its sensor size, which no
    // resizing after the shot changes; the photo's focal-plane tags keep the camera's pixel
    // grid over a smaller pixel size, and come out two or three times too long then.
    const double crop = facts.lensMm > 0 ? CropFactorOf(make, model) : 0;
    unsigned equivalent = 0;
    ExifRational xRes{}, yRes{};
    unsigned unit = 0;
    if (crop > 0) {
        facts.focal35mm = facts.lensMm * crop;
        facts.cropFactor = crop;
        facts.source = FocalSource::CameraDatabase;
    } else if (Short(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, equivalent) &&
               equivalent) {
        facts.focal35mm = equivalent;
        facts.source = FocalSource::RecordedEquivalent;
    } else if (facts.lensMm > 0 && Rational(data, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, xRes) &&
               Rational(data, EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION, yRes) &&
               Short(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, unit)) {
        facts.focal35mm = Focal35mmFromExif(focal.numerator, focal.denominator, xRes.numerator,
                                            xRes.denominator, yRes.numerator, yRes.denominator,
                                            unit, width, height);
        if (facts.focal35mm > 0)
            facts.source = FocalSource::FocalPlaneTags;
    }
    exif_data_unref(data);
    return facts;
}

void LoadCameraDatabaseFor(const std::string& path)
{
    // Only a file: a pipe or a device given as a photo is refused by the reader, not waited on.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    ExifData* data = exif_data_new_from_file(path.c_str());
    if (!data)
        return;
    ExifRational focal{};
    if (Rational(data, EXIF_TAG_FOCAL_LENGTH, focal) && focal.numerator && focal.denominator)
        CropFactorOf(Text(data, EXIF_TAG_MAKE), Text(data, EXIF_TAG_MODEL));
    exif_data_unref(data);
}

}  // namespace qlstitch
