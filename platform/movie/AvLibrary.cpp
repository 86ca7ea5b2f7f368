/*
 * Opens the three FFmpeg libraries by names carrying their major version and collects the
 * functions the tile codecs call in one table. LoadAv opens them, resolves the names and quietens
 * the log; LoadAvLibrary runs it once and keeps the answer. Callers get a complete table or null,
 * so they must test the pointer before the first call through it.
 */
#include "movie/AvLibrary.h"

#include <dlfcn.h>

#include "bundle/LibraryFunction.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace platform {

namespace {

using library::Resolve;

// The names the programs were built against: another major version is another interface.
constexpr const char* kAvCodecName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvUtilName = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwScaleName = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

const AvLibrary* LoadAv()
{
    // Never closed: the functions serve until the program ends.
    void* util = dlopen(kAvUtilName, RTLD_NOW | RTLD_LOCAL);
    // libavutil comes first because the other two depend on it. Each library is tried only when
    // the one before it opened, so a non-null scale below proves all three handles.
    void* codec = util ? dlopen(kAvCodecName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* scale = codec ? dlopen(kSwScaleName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!scale)
        return nullptr;
    // Static, as the pointer given out must stay valid after this function returns.
    static AvLibrary av;
    // Each name is looked up in the library that defines it, and the first one missing ends the
    // chain.
    const bool complete =
        Resolve(util, "av_log_set_level", av.LogSetLevel) && Resolve(util, "av_dict_set", av.DictSet) &&
        Resolve(util, "av_dict_free", av.DictFree) && Resolve(util, "av_frame_alloc", av.FrameAlloc) &&
        Resolve(util, "av_frame_free", av.FrameFree) &&
        Resolve(util, "av_frame_get_buffer", av.FrameGetBuffer) &&
        Resolve(codec, "av_packet_alloc", av.PacketAlloc) && Resolve(codec, "av_packet_free", av.PacketFree) &&
        Resolve(codec, "av_packet_unref", av.PacketUnref) &&
        Resolve(codec, "av_packet_new_side_data", av.PacketNewSideData) &&
        Resolve(codec, "avcodec_find_encoder", av.FindEncoder) &&
        Resolve(codec, "avcodec_find_decoder", av.FindDecoder) &&
        Resolve(codec, "avcodec_alloc_context3", av.AllocContext) &&
        Resolve(codec, "avcodec_free_context", av.FreeContext) && Resolve(codec, "avcodec_open2", av.Open) &&
        Resolve(codec, "avcodec_send_frame", av.SendFrame) &&
        Resolve(codec, "avcodec_receive_packet", av.ReceivePacket) &&
        Resolve(codec, "avcodec_send_packet", av.SendPacket) &&
        Resolve(codec, "avcodec_receive_frame", av.ReceiveFrame) &&
        Resolve(scale, "sws_getContext", av.ScaleContext) && Resolve(scale, "sws_freeContext", av.ScaleFree) &&
        Resolve(scale, "sws_scale", av.Scale) && Resolve(scale, "sws_getCoefficients", av.ScaleCoefficients) &&
        Resolve(scale, "sws_setColorspaceDetails", av.ScaleColourDetails);
    // This test comes before the log call, which already goes through the table.
    if (!complete)
        return nullptr;
    // The library's notes on conversions it approximates are no news to the user.
    av.LogSetLevel(AV_LOG_ERROR);
    return &av;
}

}  // namespace

const AvLibrary* LoadAvLibrary()
{
    // Initialised once, also with several threads calling; a failure is remembered like a success.
    static const AvLibrary* const library = LoadAv();
    return library;
}

}  // namespace platform
