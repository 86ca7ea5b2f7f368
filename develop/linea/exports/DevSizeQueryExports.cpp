// Questions about a file answered without developing it.
#include "DevBinding.h"
#include "DevPropertyStream.h"
#include "DevStatus.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

namespace {

using ParseThumbnailFileStreamExFn = int32_t (*)(qllStream*, uint32_t, qlBaseViewProperties*,
                                                  qlBaseFullViewProperties*, qlBasePictureProperties*,
                                                  qlBaseShootingProperties*, qllStream*, qllStream*, qllStream*,
                                                  qllStream*);
using GetExifTiffThumbnailRawFn = int32_t (*)(qllStream*, qllStream*, int32_t*, int32_t*);

// Models whose embedded image is always 640 x 480.
constexpr uint32_t kVgaPreviewModels[] = {0x01100000, 0x01110000, 0x01120000, 0x01190000, 0x01210000,
                                          0x01290000, 0x01310000, 0x03010000, 0x04040000};

}  // namespace

// Looks up the codec's thumbnail function at call time and lets it fill the size and pixels. Only
// a failed lookup gets this library's prefix; the codec's own status is returned untouched.
PANOQUILT_EXPORT int32_t QLDevelopGetThumbnailFromExifTiff(qllStream* source, int32_t* width, int32_t* height,
                                                           qllStream* pixels)
{
    auto thumbnail = devlib::CodecFunction<GetExifTiffThumbnailRawFn>(devlib::kCodeGetExifTiffThumbnailRaw);
    if (thumbnail == nullptr)
        return devlib::kPrefix | devlib::kMissing;
    return thumbnail(source, pixels, width, height);
}

PANOQUILT_EXPORT int32_t QLDevelopGetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height)
{
    using namespace devlib;
    // Both outputs are checked first because they are zeroed right afterwards, which means every
    // later failure leaves a size of 0 x 0.
    if (width == nullptr || height == nullptr)
        return kErrNullPointer;
    *width = 0;
    *height = 0;
    auto parse = ParseFunction<ParseThumbnailFileStreamExFn>(kParseThumbnailFileStreamEx);
    if (parse == nullptr)
        return kPrefix | kMissing;
    qlBaseViewProperties view{};
    qlBaseFullViewProperties fullView{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    uint8_t area[kPropertyAreaSize] = {};
    // The stream works over the local array, which must therefore outlive it; the results are read
    // from the array, not from the stream.
    qllStream* properties = qlDevCreatePropertyStream(area);
    if (properties == nullptr)
        return kNoPropertyStream;
    // One property stream serves all three property outputs, so whatever the parser writes to them
    // is gathered in the same area.
    const int32_t status =
        parse(file, 0, &view, &fullView, &picture, &shooting, properties, properties, properties, nullptr);
    // Disposal comes before the status test so that a failed parse releases the stream too. The
    // array remains readable afterwards.
    qlDevDisposePropertyStream(properties);
    if (status != 0)
        return status;
    const PropertyArea p(area);
    // Property 134 is preferred when present: its 16-bit values at index 3 and 4 are the width and
    // height. Its presence ends the search, whatever those values are.
    if (p.Has(134)) {
        *width = p.Value16(134, 3);
        *height = p.Value16(134, 4);
        return 0;
    }
    // Without property 134 the model identifier decides, and it has to equal a table entry in
    // full.
    const uint32_t model = p.Value32(58);
    for (uint32_t vga : kVgaPreviewModels) {
        if (model == vga) {
            *width = 640;
            *height = 480;
            return 0;
        }
    }
    // Neither source gave a size, so the outputs are still 0 x 0.
    return 0x5000060;
}
