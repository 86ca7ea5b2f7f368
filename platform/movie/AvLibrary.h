// libavcodec, libavutil and libswscale, loaded when a movie tile is first compressed or
// decompressed rather than when a program starts: with the hundred libraries they bring
// along, loading them costs about twenty milliseconds at the start of every program, most
// of whose runs (a command-line stitch among them) never write a movie.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform {

// The functions of the three libraries that the movie tile codecs use.
struct AvLibrary {
    decltype(&::av_log_set_level) LogSetLevel;
    decltype(&::av_dict_set) DictSet;
    decltype(&::av_dict_free) DictFree;
    decltype(&::av_frame_alloc) FrameAlloc;
    decltype(&::av_frame_free) FrameFree;
    decltype(&::av_frame_get_buffer) FrameGetBuffer;
    decltype(&::av_packet_alloc) PacketAlloc;
    decltype(&::av_packet_free) PacketFree;
    decltype(&::av_packet_unref) PacketUnref;
    decltype(&::av_packet_new_side_data) PacketNewSideData;
    decltype(&::avcodec_find_encoder) FindEncoder;
    decltype(&::avcodec_find_decoder) FindDecoder;
    decltype(&::avcodec_alloc_context3) AllocContext;
    decltype(&::avcodec_free_context) FreeContext;
    decltype(&::avcodec_open2) Open;
    decltype(&::avcodec_send_frame) SendFrame;
    decltype(&::avcodec_receive_packet) ReceivePacket;
    decltype(&::avcodec_send_packet) SendPacket;
    decltype(&::avcodec_receive_frame) ReceiveFrame;
    decltype(&::sws_getContext) ScaleContext;
    decltype(&::sws_freeContext) ScaleFree;
    decltype(&::sws_scale) Scale;
    decltype(&::sws_getCoefficients) ScaleCoefficients;
    decltype(&::sws_setColorspaceDetails) ScaleColourDetails;
};

// The libraries' functions, loaded on the first call; nullptr when a library or one of
// its functions is missing.
const AvLibrary* LoadAvLibrary();

}  // namespace platform
