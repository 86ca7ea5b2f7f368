#include "movie/AvLibrary.h"

#include <dlfcn.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace platform {

namespace {

// The names the programs were built against: another major version is another interface.
constexpr const char* kAvCodecName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvUtilName = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwScaleName = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

template <class Function>
bool ResolveAv(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const AvLibrary* LoadAv()
{
    // Never closed: the functions serve until the program ends.
    void* util = dlopen(kAvUtilName, RTLD_NOW | RTLD_LOCAL);
    void* codec = util ? dlopen(kAvCodecName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* scale = codec ? dlopen(kSwScaleName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!scale)
        return nullptr;
    static AvLibrary av;
    const bool complete =
        ResolveAv(util, "av_log_set_level", av.LogSetLevel) && ResolveAv(util, "av_dict_set", av.DictSet) &&
        ResolveAv(util, "av_dict_free", av.DictFree) && ResolveAv(util, "av_frame_alloc", av.FrameAlloc) &&
        ResolveAv(util, "av_frame_free", av.FrameFree) &&
        ResolveAv(util, "av_frame_get_buffer", av.FrameGetBuffer) &&
        ResolveAv(codec, "av_packet_alloc", av.PacketAlloc) && ResolveAv(codec, "av_packet_free", av.PacketFree) &&
        ResolveAv(codec, "av_packet_unref", av.PacketUnref) &&
        ResolveAv(codec, "av_packet_new_side_data", av.PacketNewSideData) &&
        ResolveAv(codec, "avcodec_find_encoder", av.FindEncoder) &&
        ResolveAv(codec, "avcodec_find_decoder", av.FindDecoder) &&
        ResolveAv(codec, "avcodec_alloc_context3", av.AllocContext) &&
        ResolveAv(codec, "avcodec_free_context", av.FreeContext) && ResolveAv(codec, "avcodec_open2", av.Open) &&
        ResolveAv(codec, "avcodec_send_frame", av.SendFrame) &&
        ResolveAv(codec, "avcodec_receive_packet", av.ReceivePacket) &&
        ResolveAv(codec, "avcodec_send_packet", av.SendPacket) &&
        ResolveAv(codec, "avcodec_receive_frame", av.ReceiveFrame) &&
        ResolveAv(scale, "sws_getContext", av.ScaleContext) && ResolveAv(scale, "sws_freeContext", av.ScaleFree) &&
        ResolveAv(scale, "sws_scale", av.Scale) && ResolveAv(scale, "sws_getCoefficients", av.ScaleCoefficients) &&
        ResolveAv(scale, "sws_setColorspaceDetails", av.ScaleColourDetails);
    if (!complete)
        return nullptr;
    // The library's notes on conversions it approximates are no news to the user.
    av.LogSetLevel(AV_LOG_ERROR);
    return &av;
}

}  // namespace

const AvLibrary* LoadAvLibrary()
{
    static const AvLibrary* const library = LoadAv();
    return library;
}

}  // namespace platform
