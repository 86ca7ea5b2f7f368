// Feeds arbitrary bytes to the image handling library as an image file, through the libraries
// the application loads under it (parse library, both develop lines, both codecs, the property
// texts and the RAW module): the file is opened as an image object and parsed, its properties,
// property strings and vanishing properties are read, it is developed in full and as a
// thumbnail, the developed pixels are converted back into a JPEG and a TIFF with the file's
// properties, and the file itself is turned as a JPEG. Every call must answer with a status,
// touch nothing outside its buffers and give back all the memory it took.
#include <cstdint>
#include <vector>

#include "IhlFuzzLibrary.h"
#include "ihlClientStreams.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"

namespace {

// The properties a client asks for: records of the three property streams, computed ones and
// the records of the library's own.
constexpr uint16_t kProperties[] = {IHL_PROP_STITCH_POSITION, IHL_PROP_FOCAL_LENGTH, IHL_PROP_ROTATION,
                                    IHL_PROP_FOCAL_PLANE,     IHL_PROP_MODEL_ID,     IHL_PROP_MAKER,
                                    IHL_PROP_STEER,           IHL_PROP_MODEL_NAME,   IHL_PROP_IMAGE_KIND,
                                    IHL_PROP_IMAGE_SIZE,      IHL_PROP_THUMBNAIL_SIZE, IHL_PROP_SHOOTING_TIME,
                                    IHL_PROP_JPEG_INFO,       IHL_PROP_SECOND_LINE_RAW, IHL_PROP_THUMBNAIL_AREA,
                                    IHL_PROP_ISO_SPEED,       IHL_PROP_FOCAL_DATA,   IHL_PROP_PREVIEW_SIZE,
                                    IHL_PROP_PROPERTY_BLOCK,  131,                   135};

// A size the library answers is believed up to this much.
constexpr uint32_t kMostAnswerBytes = 1u << 24;

using CreateObjectFn = decltype(&IHL_CreateImageObject);
using DisposeObjectFn = decltype(&IHL_DisposeImageObject);
using ParseFn = decltype(&IHL_Parse);
using GetPropertyFn = decltype(&IHL_GetProperty);
using VanishFn = decltype(&IHL_GetVanishPropInfo);
using JpegCheckFn = decltype(&IHL_JpegCheck);
using AllStringsFn = decltype(&IHL_GetAllPropertyStrings);
using DevelopFn = decltype(&IHL_Develop);
using ConvertFn = decltype(&IHL_Convert);
using RotateFn = decltype(&IHL_RotateImage);

struct Library {
    CreateObjectFn createObject = nullptr;
    DisposeObjectFn disposeObject = nullptr;
    ParseFn parse = nullptr;
    GetPropertyFn getProperty = nullptr;
    VanishFn vanish = nullptr;
    JpegCheckFn jpegCheck = nullptr;
    AllStringsFn allStrings = nullptr;
    DevelopFn develop = nullptr;
    ConvertFn convert = nullptr;
    RotateFn rotate = nullptr;
};

Library* g_library = nullptr;
using ihlfuzz::Stream;

void readProperties(uintptr_t image)
{
    for (uint16_t id : kProperties) {
        uint32_t size = 0;
        if (g_library->getProperty(image, id, &size, nullptr) != 0 || size == 0 || size > kMostAnswerBytes)
            continue;
        std::vector<uint8_t> record(size);
        g_library->getProperty(image, id, &size, record.data());
    }
    uint32_t length = 0;
    if (g_library->allStrings(image, nullptr, &length, nullptr) == 0 && length != 0 && length <= kMostAnswerBytes) {
        std::vector<char> text(length);
        g_library->allStrings(image, nullptr, &length, text.data());
    }
    for (uint32_t kind : {1u, 2u}) {
        uint32_t flags = 0;
        g_library->vanish(image, kind, &flags);
    }
    uint16_t result = 0;
    g_library->jpegCheck(image, 0, 0, &result);
}

void developAndConvert(uintptr_t image)
{
    for (uint32_t type : {uint32_t(IHL_DEVELOP_THUMBNAIL), uint32_t(IHL_DEVELOP_FULL)}) {
        Stream pixels;
        qlDevT_Dimension size{};
        if (!pixels.ok() || g_library->develop(image, type, IHL_KIND_PIXELS, &size, pixels.get()) != 0)
            continue;
        if (type != IHL_DEVELOP_THUMBNAIL)
            continue;
        // The thumbnail's pixels become a file again with the source's properties.
        for (uint8_t kind : {uint8_t(IHL_KIND_JPEG), uint8_t(IHL_KIND_TIFF)}) {
            Stream out;
            if (out.ok())
                g_library->convert(image, pixels.get(), nullptr, 0, 0, kind, nullptr, nullptr, out.get());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Library library;
    ihlfuzz::Library("ihl_fuzzer");
    using ihlfuzz::Bind;
    Bind(library.createObject, "IHL_CreateImageObject");
    Bind(library.disposeObject, "IHL_DisposeImageObject");
    Bind(library.parse, "IHL_Parse");
    Bind(library.getProperty, "IHL_GetProperty");
    Bind(library.vanish, "IHL_GetVanishPropInfo");
    Bind(library.jpegCheck, "IHL_JpegCheck");
    Bind(library.allStrings, "IHL_GetAllPropertyStrings");
    Bind(library.develop, "IHL_Develop");
    Bind(library.convert, "IHL_Convert");
    Bind(library.rotate, "IHL_RotateImage");
    g_library = &library;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stream file(data, size);
    if (!file.ok())
        return 0;
    uintptr_t image = 0;
    if (g_library->createObject(file.get(), nullptr, &image) == 0 && image != 0) {
        Stream p1, p2, p3, thumbnail;
        qlBaseViewProperties view{};
        qlBaseFullViewProperties fullView{};
        qlBaseMovieProperties movie{};
        qlBasePictureProperties picture{};
        qlBaseShootingProperties shooting{};
        g_library->parse(image, &view, &fullView, &movie, &picture, &shooting, p1.get(), p2.get(), p3.get(),
                         thumbnail.get());
        readProperties(image);
        developAndConvert(image);
        g_library->disposeObject(image);
    }
    // The file as a JPEG to be turned losslessly, by either line's rotation.
    for (uint8_t kind : {uint8_t(IHL_KIND_JPEG), uint8_t(IHL_KIND_CAMERA_JPEG)}) {
        Stream turned;
        if (turned.ok())
            g_library->rotate(file.get(), kind, 1, turned.get());
    }
    return 0;
}
