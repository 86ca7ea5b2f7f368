// Feeds arbitrary bytes to the image handling library's calls on files, views, conversions and
// saving, over the real bundles it loads: the bytes as a file opened as an image object from
// its path (its kind read and an XMP rating appended), as a JPEG view decoded into pixels, as
// pixels encoded into a JPEG and a TIFF view and converted with a photograph's properties, and
// as the source file whose properties a saved JPEG takes. Every call must answer with a status,
// touch nothing outside its buffers and give back all the memory it took.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "IhlFuzzLibrary.h"
#include "JpegWriter.h"
#include "ihlDevelopApi.h"
#include "ihlFileRef.h"
#include "ihlImageHandling.h"

namespace {

using ihlfuzz::Stream;

struct Calls {
    decltype(&IHL_CreateImageObject) createObject = nullptr;
    decltype(&IHL_CreateImageObjectFromFile) createFromFile = nullptr;
    decltype(&IHL_DisposeImageObject) disposeObject = nullptr;
    decltype(&IHL_GetProperty) getProperty = nullptr;
    decltype(&IHL_AppendXMPRating) appendRating = nullptr;
    decltype(&IHL_DecodeView) decodeView = nullptr;
    decltype(&IHL_EncodeView) encodeView = nullptr;
    decltype(&IHL_ConvertEx) convertEx = nullptr;
    decltype(&IHL_SaveImage) saveImage = nullptr;
};

Calls g_calls;
std::string g_folder;
std::vector<uint8_t> g_photo;  // a real small JPEG, the image whose properties conversions take

std::string Folder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ihlfiles-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
}

FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    std::snprintf(ref.path, sizeof ref.path, "%s", path.c_str());
    return ref;
}

// The bytes as an image file from its path.
void OpenAsFile(const std::string& path)
{
    const FSRef ref = RefOf(path);
    uintptr_t image = 0;
    if (g_calls.createFromFile(&ref, nullptr, &image) != 0 || image == 0)
        return;
    uint32_t size = 0;
    g_calls.getProperty(image, IHL_PROP_IMAGE_KIND, &size, nullptr);
    Stream rated;
    uint16_t written = 0, second = 0;
    if (rated.ok())
        g_calls.appendRating(image, 4.0, rated.get(), &written, 0, &second);
    g_calls.disposeObject(image);
}

// The bytes as a JPEG view, and as pixels of a picture whose size their first two bytes give.
void Views(const uint8_t* data, size_t size)
{
    Stream jpeg(data, size);
    for (uint8_t kind : {uint8_t(IHL_KIND_PIXELS), uint8_t(IHL_KIND_PIXELS_16)}) {
        Stream pixels;
        qlDevT_Dimension dimension{};
        if (jpeg.ok() && pixels.ok())
            g_calls.decodeView(0, jpeg.get(), 0, kind, &dimension, pixels.get());
    }
    if (size < 2)
        return;
    const int32_t pictureSize[2] = {1 + data[0] % 64, 1 + data[1] % 64};
    Stream pixels(data + 2, size - 2);
    for (uint8_t kind : {uint8_t(IHL_KIND_JPEG), uint8_t(IHL_KIND_TIFF)}) {
        Stream out;
        if (pixels.ok() && out.ok())
            g_calls.encodeView(pixels.get(), kind, pictureSize, 0, out.get());
    }
    Stream photo(g_photo.data(), g_photo.size());
    uintptr_t image = 0;
    if (!photo.ok() || g_calls.createObject(photo.get(), nullptr, &image) != 0 || image == 0)
        return;
    const int32_t thumbnailSize[2] = {1 + data[1] % 16, 1 + data[0] % 16};
    for (uint8_t kind : {uint8_t(IHL_KIND_JPEG), uint8_t(IHL_KIND_TIFF)}) {
        Stream main(data + 2, size - 2), thumbnail(data + 2, size - 2), out;
        if (main.ok() && thumbnail.ok() && out.ok())
            g_calls.convertEx(image, main.get(), pictureSize, thumbnail.get(), thumbnailSize, kind, nullptr, nullptr,
                              out.get());
    }
    g_calls.disposeObject(image);
}

// A small panorama saved as a JPEG that takes the bytes' file as its source.
void SaveFrom(const std::string& source)
{
    std::vector<uint8_t> pixels(32 * 24 * 3, 0x80);
    const ihl_PixelRecord main{32, 24, 0, static_cast<uint32_t>(pixels.size()), pixels.data()};
    const ihl_PixelRecord thumbnail{0, 0, 0, 0, nullptr};
    const ihl_SaveSettings settings{IHL_KIND_CAMERA_JPEG, 6, 1, 0, 72, 0, 0, nullptr};
    const std::string destination = g_folder + "/saved.jpg";
    g_calls.saveImage(source.c_str(), &main, &thumbnail, &settings, "Panoquilt", nullptr, 0, destination.c_str());
    std::remove(destination.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ihlfuzz::Library("ihl_files_fuzzer");
    using ihlfuzz::Bind;
    Bind(g_calls.createObject, "IHL_CreateImageObject");
    Bind(g_calls.createFromFile, "IHL_CreateImageObjectFromFile");
    Bind(g_calls.disposeObject, "IHL_DisposeImageObject");
    Bind(g_calls.getProperty, "IHL_GetProperty");
    Bind(g_calls.appendRating, "IHL_AppendXMPRating");
    Bind(g_calls.decodeView, "IHL_DecodeView");
    Bind(g_calls.encodeView, "IHL_EncodeView");
    Bind(g_calls.convertEx, "IHL_ConvertEx");
    Bind(g_calls.saveImage, "IHL_SaveImage");
    g_folder = Folder();
    g_photo = qltest::encodeJpeg(48, 32, 3, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_folder + "/input.jpg";
    WriteFile(path, data, size);
    OpenAsFile(path);
    Views(data, size);
    SaveFrom(path);
    return 0;
}
