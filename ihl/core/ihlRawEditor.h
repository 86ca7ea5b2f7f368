// Full-size decoding through the outside RAW editor's framework, which the host application
// may carry in its private frameworks folder, into an RGB image of 3 or 6 bytes a pixel.
#pragma once

#include <stdint.h>

#include <string>

namespace ihl {

// The framework's image record; this library makes its results in the same layout.
struct RgbImage {
    uint8_t* rows;   // the first byte of the first row
    void* block;     // the allocated block
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;
    uint16_t type;
    uint16_t framework22;
    uint32_t framework24;
    uint32_t framework28;
};

// Pixel types: three 8-bit samples in one order (0) or reversed (8); three 16-bit samples in
// the order of type 0 (2) or reversed (10).
enum : uint16_t { kRgb8 = 0, kRgb16 = 2, kBgr8 = 8, kBgr16 = 10 };

// Format codes by image kind: 11 -> 0, 15 -> 3, 1 -> 2.
enum : uint32_t { kRawEditorTiffRaw = 0, kRawEditorRaw = 2, kRawEditorRaw2 = 3 };

// Null on every failure; the framework's image always goes back to the framework.
RgbImage* ihl_DecodeWithRawEditor(const uint8_t* file, uint32_t length, uint32_t formatCode, uint32_t type);
void ihl_DisposeRgbImage(RgbImage** image);

// A result image of the type and size; null for a refused type, an absurd size or no memory.
RgbImage* NewRgbImage(uint16_t type, uint32_t width, uint32_t height);
// Copies or converts the decoded image into the result of another (or the same) type.
bool ConvertRgbImage(const RgbImage& decoded, RgbImage& result);

// <application>/Frameworks, the host application's private frameworks folder.
std::string PrivateFrameworksFolder();

}  // namespace ihl
