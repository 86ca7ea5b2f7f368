/*
 * Keeps the offered file types in one constant table and finds rows by type or key. Callers
 * receive pointers and references into that table, which lives as long as the program.
 */
#include "SaveTypes.h"

#include <iterator>

namespace save {

namespace {

using platform::ImageFormat;

// Order matters twice: it is the pop-up's order, and RowOf falls back on index 1. "BMP " is padded
// to four characters.
constexpr SaveTypeRow kRows[] = {
    {SaveType::Pict, "#ImageTypePopupMenu_PICT", "PCT", "PICT", ImageFormat::Pict, "#SavePanelFilter_PICT"},
    {SaveType::Jpeg, "#ImageTypePopupMenu_JPEG", "JPG", "JPEG", ImageFormat::Jpeg, "#SavePanelFilter_JPEG"},
    {SaveType::Bmp, "#ImageTypePopupMenu_BMP", "BMP", "BMP ", ImageFormat::Bmp, "#SavePanelFilter_BMP"},
    {SaveType::Tiff, "#ImageTypePopupMenu_TIFF", "TIF", "TIFF", ImageFormat::Tiff, "#SavePanelFilter_TIFF"},
    {SaveType::QuickTimeVR, "#ImageTypePopupMenu_QuickTimeVR", "MOV", "", ImageFormat::Unknown,
     "#SavePanelFilter_QuickTimeVR"},
};

}  // namespace

const SaveTypeRow* SaveTypeRows(int* count)
{
    *count = int(std::size(kRows));
    return kRows;
}

const SaveTypeRow& RowOf(SaveType type)
{
    for (const SaveTypeRow& row : kRows)
        if (row.type == type)
            return row;
    // A value outside the enum is treated as JPEG.
    return kRows[1];
}

const SaveTypeRow* RowOfKey(const std::string& key)
{
    for (const SaveTypeRow& row : kRows)
        if (key == row.key)
            return &row;
    return nullptr;
}

}  // namespace save
