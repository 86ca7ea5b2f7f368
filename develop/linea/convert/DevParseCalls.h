// The parse library's functions that the conversions call, through their bound slots; the
// types come from the parse library's own header so that the two sides cannot drift apart.
#pragma once

#include <cstdint>

#include "DevBinding.h"
#include "DevStatus.h"
#include "qlParse.h"

namespace devlib {

// Each wrapper names a slot and the matching function type, and this template fetches the bound
// pointer, calls it and hands back its status. An unbound slot gives the missing-function status
// instead of a call through null. The type comes from decltype of the library's declaration, which
// is not evaluated and so needs no link to the function. Nothing checks that slot and type belong
// together, so both must be changed as a pair. Results come back through the out pointers, and the
// free wrappers take the same types to release them.
template <ParseSlot Slot, class Fn, class... Args>
int32_t CallParse(Args... args)
{
    auto f = ParseFunction<Fn>(Slot);
    return f != nullptr ? f(args...) : (kPrefix | kMissing);
}

inline int32_t ParseHeapDeveloped(qllStream* file, qlBaseFullViewProperties* developed, qlPropHeapObject* out)
{
    // The two middle words are the fixed 1 and 1 that the developed heap is asked for with.
    void* const one = reinterpret_cast<void*>(uintptr_t{1});
    return CallParse<kParseGetHeapObjectDeveloped, decltype(&qlParseGetHeapObjectDeveloped)>(file, developed, one,
                                                                                             one, out);
}

// The handle is passed by value, so the caller's own variable still holds the old value
// afterwards.
inline int32_t ParseFreeHeap(qlPropHeapObject heap)
{
    return CallParse<kParseFreeHeapObject, decltype(&qlParseFreeHeapObject)>(heap);
}

inline int32_t ParseExifBuffer(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                               qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                               qlExifPropBuffer* out)
{
    return CallParse<kParseCreateExifPropBuffer, decltype(&qlParseCreateExifPropBuffer)>(fullView, picture, shooting,
                                                                                        list, out);
}

// The arguments are the same as for ParseExifBuffer; just the slot and function type differ, so
// the compiler would not notice a mix-up of the two wrappers by a caller.
inline int32_t ParseExifBufferEx(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                 qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                 qlExifPropBuffer* out)
{
    return CallParse<kParseCreateExifPropBufferEx, decltype(&qlParseCreateExifPropBufferEx)>(fullView, picture,
                                                                                            shooting, list, out);
}

// The camera file itself is an input here, and the two arguments between description and list are
// passed as null.
inline int32_t ParseExifWithReplace(qllStream* file, qlBaseFullViewProperties* fullView,
                                    qlRuntimeTypeProperty** list, qlExifPropBuffer* out)
{
    return CallParse<kParseGetExifPropBufferWithReplace, decltype(&qlParseGetExifPropBufferWithReplace)>(
        file, fullView, nullptr, nullptr, list, out);
}

// Two results are filled, and each has its own free call: ParseFreeApp1 and ParseFreeExtension.
inline int32_t ParseExifJpegImageProperty(qllStream* file, qlBaseFullViewProperties* fullView,
                                          qlRuntimeTypeProperty** list, qlApp1Info* app1,
                                          qlExtensionInfo* extensions)
{
    return CallParse<kParseExifJpegMakeImageProperty, decltype(&qlParseExifJpegMakeImageProperty)>(
        file, fullView, nullptr, nullptr, list, app1, extensions);
}

inline int32_t ParseFreeExifBuffer(qlExifPropBuffer* buffer)
{
    return CallParse<kParseFreeExifBuffer, decltype(&qlParseFreeExifBuffer)>(buffer);
}

inline int32_t ParseFreeApp1(qlApp1Info* info)
{
    return CallParse<kParseFreeApp1Info, decltype(&qlParseFreeApp1Info)>(info);
}

inline int32_t ParseFreeExtension(qlExtensionInfo* info)
{
    return CallParse<kParseFreeExtensionInfo, decltype(&qlParseFreeExtensionInfo)>(info);
}

// The rotation splits the three out streams into property records that point into their buffers,
// so those streams must outlive the list. It tests the low 16 bits of the status for 44 to tell
// absent data from other failures.
inline int32_t ParseThumbnailFile(qllStream* file, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qllStream* out1, qllStream* out2, qllStream* out3, qllStream* thumbnail)
{
    return CallParse<kParseThumbnailFileStreamEx2, decltype(&QLParseThumbnailFileStreamEx2)>(
        file, 0u, view, fullView, static_cast<qlBaseMovieProperties*>(nullptr), picture, shooting, out1, out2, out3,
        thumbnail);
}

}  // namespace devlib
