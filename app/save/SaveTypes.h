// The file types the save command offers, as one table: the key of each display name,
// the extension the panel requires, the HFS type code and the format written.
#pragma once

#include <string>

#include "image/ImageFormat.h"

namespace save {

enum class SaveType { Pict, Jpeg, Bmp, Tiff, QuickTimeVR };

struct SaveTypeRow {
    SaveType type;
    const char* key;        // the display name is this key's localized text
    const char* extension;  // required by the save panel
    const char* hfsType;    // empty for the movie, whose type its writer gives
    platform::ImageFormat format;     // Unknown for the movie
    const char* filterKey;  // the save panel's description of the type, as a key
};

// In the pop-up's order: PICT, JPEG, BMP, TIFF, QuickTime VR.
const SaveTypeRow* SaveTypeRows(int* count);
const SaveTypeRow& RowOf(SaveType type);
// Null for a key that names no type; the save code matches display names to keys.
const SaveTypeRow* RowOfKey(const std::string& key);

// Every still image is the companion viewer's document.
constexpr const char* kStillImageCreator = "QLVc";
// The movie player's creator, as the save phase passes it to the movie writer.
constexpr const char* kMovieCreator = "QTVR";
// The movie writer's defaults: the view it opens with and the codec it starts with.
constexpr int kMovieViewWidth = 400;
constexpr int kMovieViewHeight = 300;

}  // namespace save
