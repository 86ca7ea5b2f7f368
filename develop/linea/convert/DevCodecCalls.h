// The codec library's functions as this library calls them, each through its bound slot; a
// missing codec or name answers the library's "missing" code instead of a call.
#pragma once

#include <cstdint>

#include "DevBinding.h"
#include "DevStatus.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// The codec's open modes and the offset of an Exif-TIFF info object's tag block.
constexpr uint16_t kCodecDecoder = 1;
constexpr uint16_t kCodecEncoder = 3;
constexpr uint32_t kInfoBlockOffset = 450;

// The two JPEG kinds of a source: plain (2) and Exif (5).
inline bool IsJpeg(uint8_t kind)
{
    return kind == 2 || kind == 5;
}

using CodecOpenFn = int32_t (*)(qllStream*, uint16_t, qlBaseFullViewProperties*, uint32_t, uint32_t, uint32_t,
                                uintptr_t*);
using CodecTransferFn = int32_t (*)(uintptr_t, uint8_t*, uint32_t);
using CodecCloseFn = int32_t (*)(uintptr_t);
using CodecEncodeViewFn = int32_t (*)(qllStream*, const qlBaseFullViewProperties*, qllStream*);
using CodecDecodeViewFn = int32_t (*)(qllStream*, qllStream*, uint32_t, uint32_t, uint32_t);
using CodecRotateFn = int32_t (*)(qllStream*, qllStream*, int16_t, int16_t);
using CodecInfoFromFileFn = int32_t (*)(uint16_t, qllStream*, uintptr_t*);
using CodecInfoFromPropsExFn = int32_t (*)(uint16_t, const qlBaseFullViewProperties*, uintptr_t, uintptr_t,
                                           const void*, uint32_t, uintptr_t*, const void*);
using CodecFreeInfoFn = int32_t (*)(uintptr_t);
using CodecWriterOpenFn = int32_t (*)(qllStream*, uintptr_t, uintptr_t, const void*, const void*, uintptr_t*);

// Carries the library's own prefix, so a caller can return it unchanged, just as it returns a
// status that came from the codec.
constexpr int32_t kCodecMissing = kPrefix | kMissing;

// Opens a codec session in one of the modes above. The codec's three extra 32-bit arguments are
// passed as 0. Without a bound function the handle is not written, so a caller should start it at
// 0 and use it only after status 0.
inline int32_t CodecOpen(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description, uintptr_t* handle)
{
    auto f = CodecFunction<CodecOpenFn>(kCodeOpen);
    return f != nullptr ? f(stream, mode, description, 0, 0, 0, handle) : kCodecMissing;
}

// Moves count rows through an open session. One call serves both directions, because the mode
// given to CodecOpen decides whether rows are read or written.
inline int32_t CodecTransfer(uintptr_t handle, uint8_t* rows, uint32_t count)
{
    auto f = CodecFunction<CodecTransferFn>(kCodeTransferData);
    return f != nullptr ? f(handle, rows, count) : kCodecMissing;
}

// Ends a session from CodecOpen. For an encoder this belongs to writing the file, so its status
// matters as much as that of a transfer.
inline int32_t CodecClose(uintptr_t handle)
{
    auto f = CodecFunction<CodecCloseFn>(kCodeClose);
    return f != nullptr ? f(handle) : kCodecMissing;
}

// Encodes a whole image in one call, with no handle to keep or close. Pixels come first and the
// output last, with the description between them.
inline int32_t CodecEncodeView(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output)
{
    auto f = CodecFunction<CodecEncodeViewFn>(kCodeEncodeView);
    return f != nullptr ? f(pixels, description, output) : kCodecMissing;
}

// The reverse of CodecEncodeView, but without a description argument; the three trailing options
// are passed as 0.
inline int32_t CodecDecodeView(qllStream* image, qllStream* pixels)
{
    auto f = CodecFunction<CodecDecodeViewFn>(kCodeDecodeView);
    return f != nullptr ? f(image, pixels, 0, 0, 0) : kCodecMissing;
}

// Angle and option go to the codec as they are. The DCF conversion passes 0 for both, which has
// the JPEG written anew without a turn.
inline int32_t CodecRotateJpeg(qllStream* source, qllStream* destination, int16_t angle, int16_t option)
{
    auto f = CodecFunction<CodecRotateFn>(kCodeRotateJPEG);
    return f != nullptr ? f(source, destination, angle, option) : kCodecMissing;
}

inline int32_t CodecInfoFromFile(uint16_t kind, qllStream* source, uintptr_t* info)
{
    auto f = CodecFunction<CodecInfoFromFileFn>(kCodeCreateExifTiffInfoObject);
    return f != nullptr ? f(kind, source, info) : kCodecMissing;
}

inline int32_t CodecInfoFromProps(uint16_t kind, const qlBaseFullViewProperties* description, uintptr_t word1,
                                  uintptr_t word2, const void* list, uint32_t count, uintptr_t* info,
                                  const void* sourceDescription)
{
    auto f = CodecFunction<CodecInfoFromPropsExFn>(kCodeCreateExifTiffInfoObjectFromFcmPropsEx);
    return f != nullptr ? f(kind, description, word1, word2, list, count, info, sourceDescription) : kCodecMissing;
}

// Releases an object made by either of the two info functions above.
inline int32_t CodecFreeInfo(uintptr_t info)
{
    auto f = CodecFunction<CodecFreeInfoFn>(kCodeFreeExifTiffInfoObject);
    return f != nullptr ? f(info) : kCodecMissing;
}

// The codec wants the object and also the address of the tag block inside it, so info must be the
// address of a live object: for an object at 0x10000 the block is at 0x101C2. Only the address is
// computed here; nothing is read from the object.
inline int32_t CodecWriterOpen(qllStream* output, uintptr_t word, uintptr_t info, const void* rows, uintptr_t* writer)
{
    auto f = CodecFunction<CodecWriterOpenFn>(kCodeExifTiffWriterOpen);
    const auto* block = reinterpret_cast<const uint8_t*>(info) + kInfoBlockOffset;
    return f != nullptr ? f(output, word, info, block, rows, writer) : kCodecMissing;
}

}  // namespace devlib
