// The outside RAW editor's framework as a test double: the decode answers the scripted picture
// ("width", "height", "type", "rowBytes" and the rows in the blob "pixels"), or none when no
// width is scripted, and the free function records what it is handed.
#include <cstring>

#include "DoubleScript.h"
#include "bundle/BundleExport.h"

namespace {

struct RgbImage {
    uint8_t* rows;
    void* block;
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;
    uint16_t type;
    uint16_t framework22;
    uint32_t framework24;
    uint32_t framework28;
};

}  // namespace

PANOQUILT_EXPORT RgbImage* VQXXA_decodeMem(const uint8_t* file, uint32_t length, uint32_t formatCode,
                                           const void* folder)
{
    dbl::Called("VQXXA_decodeMem", file, length, formatCode, folder);
    if (dbl::Value("width", 0) == 0)
        return nullptr;
    auto* image = new RgbImage{};
    image->width = static_cast<uint32_t>(dbl::Value("width", 0));
    image->height = static_cast<uint32_t>(dbl::Value("height", 0));
    image->type = static_cast<uint16_t>(dbl::Value("type", 0));
    image->rowBytes = static_cast<uint32_t>(dbl::Value("rowBytes", 0));
    const std::vector<uint8_t> pixels = dbl::Blob("pixels");
    auto* block = new uint8_t[pixels.size() + 1]();
    std::memcpy(block, pixels.data(), pixels.size());
    image->block = block;
    image->rows = block;
    return image;
}

PANOQUILT_EXPORT void VQXXA_freeImage(RgbImage** image)
{
    dbl::Called("VQXXA_freeImage", image != nullptr ? *image : nullptr);
    if (image == nullptr || *image == nullptr)
        return;
    delete[] static_cast<uint8_t*>((*image)->block);
    delete *image;
    *image = nullptr;
}
