/*
 * Loads a framework from the host application's own folder, lets it decode a RAW file held in
 * memory, and returns the result as an image in this library's memory. ihl_DecodeWithRawEditor
 * checks the folder and the bundle, finds the two entry points, checks the decoded record, then
 * has NewRgbImage allocate the result and ConvertRgbImage fill it. The decoded image belongs to
 * the framework and goes back through its own release function, so nothing returned may point into
 * it. Results are freed with ihl_DisposeRgbImage.
 */
#include "ihlRawEditor.h"

#include <cstring>
#include <filesystem>

#include "bundle/Bundle.h"
#include "ihlFileRef.h"
#include "ihlFolderTrust.h"
#include "memory/qlHandleMemory.h"

namespace ihl {

namespace {

constexpr const char* kFrameworkName = "RDK.framework";
constexpr const char* kDecodeName = "VQXXA_decodeMem";
constexpr const char* kFreeName = "VQXXA_freeImage";
constexpr uint64_t kRowAlignment = 128;
// Must exceed the shift that row alignment can cause, at most 127 bytes, or the last row would run
// past the block.
constexpr uint64_t kBlockSlack = 140;
constexpr uint64_t kLargestBlock = uint64_t{1} << 31;

using DecodeFn = RgbImage* (*)(const uint8_t* file, uint32_t length, uint32_t formatCode, const FSRef* folder);
using FreeFn = void (*)(RgbImage** image);

// Wider than isKnownLayout: types 1, 3, 9 and 11 pass here but get rows of 0 bytes in NewRgbImage,
// and ConvertRgbImage refuses them as a target.
bool isAcceptedType(uint32_t type)
{
    return type <= 3 || (type >= 8 && type <= 11);
}

bool isKnownLayout(uint16_t type)
{
    return type == kRgb8 || type == kBgr8 || type == kRgb16 || type == kBgr16;
}

uint32_t bytesPerPixel(uint16_t type)
{
    return type == kRgb16 || type == kBgr16 ? 6 : 3;
}

bool isSixteen(uint16_t type)
{
    return type == kRgb16 || type == kBgr16;
}

bool isReversed(uint16_t type)
{
    return type == kBgr8 || type == kBgr16;
}

// The decoder's own record must describe rows that fit what it claims.
bool plausible(const RgbImage& image)
{
    if (image.rows == nullptr || image.width == 0 || image.height == 0 || !isKnownLayout(image.type))
        return false;
    const uint64_t rowBytes = uint64_t{image.width} * bytesPerPixel(image.type);
    // Both factors are 32-bit, so the product is taken in 64 bits and cannot wrap before it is
    // compared.
    return image.rowBytes >= rowBytes && uint64_t{image.rowBytes} * image.height < kLargestBlock;
}

}  // namespace

std::string PrivateFrameworksFolder()
{
    const std::string application = platform::ApplicationFolder();
    return application.empty() ? std::string() : application + "/Frameworks";
}

RgbImage* NewRgbImage(uint16_t type, uint32_t width, uint32_t height)
{
    if (!isAcceptedType(type))
        return nullptr;
    const uint64_t rowBytes = type == kRgb8 || type == kBgr8 ? uint64_t{width} * 3
                              : type == kRgb16 || type == kBgr16 ? uint64_t{width} * 6
                                                                 : 0;
    const uint64_t blockSize = rowBytes * height + kBlockSlack;
    if (blockSize >= kLargestBlock)
        return nullptr;
    auto* image = static_cast<RgbImage*>(qlAllocBlock(sizeof(RgbImage)));
    if (image == nullptr)
        return nullptr;
    auto* block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(blockSize)));
    if (block == nullptr) {
        qlFreeMem(image);
        return nullptr;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // Rounds up to the next multiple of 128: an address ending in 0x010 has 0x7F added to give
    // 0x08F, and masking leaves 0x080, a shift of 112 bytes. An aligned address stays as it is.
    const uintptr_t aligned = (address + kRowAlignment - 1) & ~uintptr_t{kRowAlignment - 1};
    image->block = block;
    image->rows = block + (aligned - address);
    image->width = width;
    image->height = height;
    image->rowBytes = static_cast<uint32_t>(rowBytes);
    image->type = type;
    return image;
}

bool ConvertRgbImage(const RgbImage& decoded, RgbImage& result)
{
    if (!plausible(decoded) || decoded.width != result.width || decoded.height != result.height)
        return false;
    if (decoded.type == result.type) {
        const uint32_t rowBytes = decoded.width * bytesPerPixel(decoded.type);
        // Row by row, since the decoder may pad its rows while NewRgbImage leaves no padding
        // between them.
        for (uint32_t y = 0; y < decoded.height; ++y)
            std::memcpy(result.rows + size_t{y} * result.rowBytes, decoded.rows + size_t{y} * decoded.rowBytes,
                        rowBytes);
        return true;
    }
    if (!isKnownLayout(result.type))
        return false;
    const bool reverse = isReversed(decoded.type) != isReversed(result.type);
    const bool fromSixteen = isSixteen(decoded.type);
    const bool toSixteen = isSixteen(result.type);
    for (uint32_t y = 0; y < decoded.height; ++y) {
        const uint8_t* in = decoded.rows + size_t{y} * decoded.rowBytes;
        uint8_t* out = result.rows + size_t{y} * result.rowBytes;
        for (uint32_t x = 0; x < decoded.width; ++x) {
            uint16_t sample[3];
            for (int c = 0; c < 3; ++c) {
                if (fromSixteen)
                    std::memcpy(&sample[c], in + (size_t{x} * 3 + c) * 2, 2);
                else
                    sample[c] = in[size_t{x} * 3 + c];
            }
            for (int c = 0; c < 3; ++c) {
                // Reversal swaps the outer samples and keeps the middle one: c = 0 takes sample 2,
                // c = 1 takes 1, c = 2 takes 0.
                const uint16_t v = sample[reverse ? 2 - c : c];
                if (toSixteen) {
                    // An 8-bit sample lands near the middle of its 256 wide values: 0 becomes 127
                    // and 255 becomes 65407. The shift below drops the low byte, so widening and
                    // narrowing again gives the same sample.
                    const uint16_t wide = fromSixteen ? v : static_cast<uint16_t>(v * 256 + 127);
                    std::memcpy(out + (size_t{x} * 3 + c) * 2, &wide, 2);
                } else {
                    out[size_t{x} * 3 + c] = fromSixteen ? static_cast<uint8_t>(v >> 8) : static_cast<uint8_t>(v);
                }
            }
        }
    }
    return true;
}

RgbImage* ihl_DecodeWithRawEditor(const uint8_t* file, uint32_t length, uint32_t formatCode, uint32_t type)
{
    const std::string folder = PrivateFrameworksFolder();
    if (folder.empty() || !std::filesystem::is_directory(folder))
        return nullptr;
    const std::string path = folder + "/" + kFrameworkName;
    platform::BundleInfo info;
    // These checks come before OpenAtPath, so a bundle that fails one is never opened.
    if (!IsTrustedFolder(folder) || !platform::ReadBundleInfo(path, info) || !IsTrustedBundle(info, folder))
        return nullptr;
    platform::Bundle framework;
    if (platform::Bundle::OpenAtPath(path, framework) != 0)
        return nullptr;
    auto decode = reinterpret_cast<DecodeFn>(framework.GetFunction(kDecodeName));
    auto release = reinterpret_cast<FreeFn>(framework.GetFunction(kFreeName));
    if (decode == nullptr || release == nullptr)
        return nullptr;
    FSRef folderRef{};
    if (ihl_MakeFileRef(folder.c_str(), &folderRef) != 0)
        return nullptr;
    RgbImage* decoded = decode(file, length, formatCode, &folderRef);
    RgbImage* result = nullptr;
    if (decoded != nullptr && plausible(*decoded)) {
        result = NewRgbImage(static_cast<uint16_t>(type), decoded->width, decoded->height);
        if (result != nullptr && !ConvertRgbImage(*decoded, *result))
            ihl_DisposeRgbImage(&result);
    }
    // Runs after the copy and on every path past the decode call; the framework object is declared
    // earlier, so it is still open here.
    release(&decoded);
    return result;
}

void ihl_DisposeRgbImage(RgbImage** image)
{
    if (image == nullptr || *image == nullptr)
        return;
    // The block is freed, not rows, since rows may lie up to 127 bytes inside it.
    qlFreeMem((*image)->block);
    qlFreeMem(*image);
    *image = nullptr;
}

}  // namespace ihl
