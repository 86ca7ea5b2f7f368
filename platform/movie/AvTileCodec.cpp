/*
 * Compresses one picture tile to the bytes of a QuickTime codec and decompresses it again, through
 * libavcodec and libswscale. Both directions look the four-character type up in kRows, open a
 * fresh codec context for the single tile and convert between the tile's BGR bytes and the codec's
 * pixel format. Encoding pads the tile if the codec needs whole blocks; decoding cuts the frame
 * back to the size asked for. Each entry point must see LoadAvLibrary succeed before anything
 * calls Av(), which dereferences its result unchecked.
 */
#include "movie/AvTileCodec.h"

#include <cstring>
#include <memory>

#include "movie/AvLibrary.h"

#include "movie/ScalerBuffer.h"
#include "movie/SystemPalette.h"

namespace platform {

namespace {

// One codec the tiles may use. A colour of AV_PIX_FMT_NONE marks a row that AvEncodeTile refuses.
struct CodecRow {
    const char* type;
    AVCodecID id;
    AVPixelFormat colour;  // what the encoder is fed
    AVPixelFormat grey;    // AV_PIX_FMT_NONE: no grey variant
    int block = 1;         // the encoder takes only multiples of this each way
};

// Types are compared whole, so the trailing space in "rle " counts. Rows that give no block size
// take 1 and are never padded.
constexpr CodecRow kRows[] = {
    {"cvid", AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8, 4},
    {"rle ", AV_CODEC_ID_QTRLE, AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8},
    {"rpza", AV_CODEC_ID_RPZA, AV_PIX_FMT_RGB555LE, AV_PIX_FMT_NONE},
    {"png ", AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8},
    // Indexes into the platform's 256 colours, which the file does not carry.
    {"smc ", AV_CODEC_ID_SMC, AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE},
    // Photo-JPEG is written through libjpeg-turbo; this row only decodes.
    {"jpeg", AV_CODEC_ID_MJPEG, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
};

// The libraries' functions, once a caller has seen that they are loaded.
const AvLibrary& Av() { return *LoadAvLibrary(); }

// The pointer leads into the constant table, so it stays valid and nobody frees it; null means the
// type is not listed.
const CodecRow* RowOf(const std::string& type)
{
    for (const CodecRow& row : kRows)
        if (type == row.type)
            return &row;
    return nullptr;
}

// The deleters let each early return below release what it holds. The library's free functions
// take the address of a pointer and clear it; here that clears only the parameter's copy.
struct ContextFree {
    void operator()(AVCodecContext* c) const { Av().FreeContext(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { Av().FrameFree(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { Av().PacketFree(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { Av().ScaleFree(s); }
};

// For refusals that count as Unsupported; damage and lack of memory are reported with their own
// codes where they occur.
ImageStatus Fail(const std::string& reason) { return ImageStatus::Fail(ImageCode::Unsupported, reason); }

ImageStatus Unloaded() { return Fail("the movie compressors' libraries (libavcodec, libswscale) cannot be loaded"); }

// Cinepak codes blocks of 4 x 4 pixels: a tile of another size is coded whole blocks large,
// its last column and row repeated, and the decoder shows the tile's own size of it.
RgbImage PadToBlocks(const RgbImage& tile, int block)
{
    // Rounds up to whole blocks: with block 4, a width of 30 gives 33 / 4 * 4 = 32, while 32 stays
    // 32.
    const int width = (tile.width + block - 1) / block * block, height = (tile.height + block - 1) / block * block;
    RgbImage padded;
    padded.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows below the tile repeat its last one. A tile without rows would have none to repeat,
        // so AvEncodeTile turns empty tiles away first.
        const uint8_t* from = tile.row(y < tile.height ? y : tile.height - 1);
        uint8_t* to = padded.row(y);
        std::memcpy(to, from, size_t(tile.width) * 3);
        for (int x = tile.width; x < width; ++x)
            std::memcpy(to + x * 3, from + (tile.width - 1) * 3, 3);
    }
    return padded;
}

// Whether the frame's samples use all of 0 to 255. The YUVJ formats say so by their name alone;
// for others the frame's own range field decides.
bool FullRange(const AVFrame* frame)
{
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P: return true;
    default: return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// Fills `frame` (already sized and allocated in its format) from the tile.
bool Convert(const RgbImage& tile, AVFrame* frame)
{
    const AVPixelFormat target = AVPixelFormat(frame->format);
    // Palette frames bypass the scaler: plane 0 takes one index per pixel, plane 1 the table of
    // colours.
    if (target == AV_PIX_FMT_PAL8) {
        MapToSystemPalette(tile, frame->data[0], frame->linesize[0]);
        std::memcpy(frame->data[1], SystemPalette().data(), AVPALETTE_SIZE);
        return true;
    }
    // Source and target sizes are equal, so only the pixel format changes.
    std::unique_ptr<SwsContext, ScaleFree> scale(Av().ScaleContext(tile.width, tile.height, AV_PIX_FMT_BGR24,
                                                                 tile.width, tile.height, target, SWS_POINT,
                                                                 nullptr, nullptr, nullptr));
    if (!scale)
        return false;
    // The tile's own rows are sized exactly; the scaler reads past them.
    ScalerBuffer rows(tile.width, tile.height, 3);
    // Copied row by row because the buffer's stride need not equal the length of a row.
    for (int y = 0; y < tile.height; ++y)
        std::memcpy(rows.row(y), tile.row(y), rows.rowBytes());
    // sws_scale reads four planes' pointers and strides, whatever the format uses.
    const uint8_t* source[4] = {rows.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {rows.stride(), 0, 0, 0};
    Av().Scale(scale.get(), source, stride, 0, tile.height, frame->data, frame->linesize);
    // The guards can tell something only after the scaler has run; false makes the caller give the
    // tile up.
    return rows.GuardsIntact();
}

}  // namespace

ImageStatus AvEncodeTile(const std::string& type, const RgbImage& tile, bool grey, std::vector<uint8_t>& out)
{
    if (tile.empty())
        return Fail("the tile is empty");
    // Has to stand before the first use of Av() and before any object whose deleter calls it.
    if (!LoadAvLibrary())
        return Unloaded();
    const CodecRow* row = RowOf(type);
    // A row that only decodes stops here without an encoder being sought, and ends in the same
    // message as an unknown type.
    const AVCodec* codec = row && row->colour != AV_PIX_FMT_NONE ? Av().FindEncoder(row->id) : nullptr;
    if (!codec)
        return Fail("no encoder for the codec '" + type + "'");
    std::unique_ptr<AVCodecContext, ContextFree> context(Av().AllocContext(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(Av().FrameAlloc());
    std::unique_ptr<AVPacket, PacketFree> packet(Av().PacketAlloc());
    if (!context || !frame || !packet)
        return ImageStatus::Fail(ImageCode::TooLarge, "no memory for the tile's compressor");
    // Grey is a wish: a codec without a grey format, such as "rpza", gets the colour one instead.
    const AVPixelFormat format = grey && row->grey != AV_PIX_FMT_NONE ? row->grey : row->colour;
    // A tile that already fits leaves padded empty, and source then refers to the caller's tile
    // without a copy.
    const RgbImage padded = tile.width % row->block || tile.height % row->block ? PadToBlocks(tile, row->block) : RgbImage();
    const RgbImage& source = padded.empty() ? tile : padded;
    context->width = source.width;
    context->height = source.height;
    context->pix_fmt = format;
    context->time_base = {1, 600};
    context->gop_size = 0;  // every tile is a key frame
    AVDictionary* settings = nullptr;
    if (row->id == AV_CODEC_ID_CINEPAK) {
        // The encoder's own default tries up to three strips a tile with their codebooks
        // refined again and again, three times the work for a few percent of size: one strip
        // it codes in a third of the time.
        Av().DictSet(&settings, "max_strips", "1", 0);
        Av().DictSet(&settings, "max_extra_cb_iterations", "0", 0);
    }
    const int opened = Av().Open(context.get(), codec, &settings);
    // Freed before the result is tested, so that a refusal does not leak the settings.
    Av().DictFree(&settings);
    if (opened < 0)
        return Fail("the compressor '" + type + "' refuses a tile of this size");
    // The frame's format and size must be set before FrameGetBuffer, which works out the planes
    // from them.
    frame->format = format;
    frame->width = source.width;
    frame->height = source.height;
    if (Av().FrameGetBuffer(frame.get(), 0) < 0)
        return ImageStatus::Fail(ImageCode::TooLarge, "no memory for the tile");
    if (!Convert(source, frame.get()))
        return Fail("the tile cannot be converted for '" + type + "'");
    frame->pts = 0;
    frame->key_frame = 1;
    frame->pict_type = AV_PICTURE_TYPE_I;
    out.clear();
    // The null frame tells the encoder that no more input follows, so it hands out whatever it
    // still holds.
    if (Av().SendFrame(context.get(), frame.get()) < 0 || Av().SendFrame(context.get(), nullptr) < 0)
        return Fail("the compressor '" + type + "' failed");
    // Packets are appended in the order they come, each released before the next is received.
    while (Av().ReceivePacket(context.get(), packet.get()) == 0) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        Av().PacketUnref(packet.get());
    }
    if (out.empty())
        return Fail("the compressor '" + type + "' gave no data");
    return ImageStatus::Ok();
}

// The caller supplies width and height, since the size is not taken from the data; out is not
// touched until every check has passed.
ImageStatus AvDecodeTile(const std::string& type, const std::vector<uint8_t>& data, int width, int height,
                         RgbImage& out)
{
    if (!LoadAvLibrary())
        return Unloaded();
    const CodecRow* row = RowOf(type);
    const AVCodec* codec = row ? Av().FindDecoder(row->id) : nullptr;
    if (!codec)
        return Fail("no decoder for the codec '" + type + "'");
    std::unique_ptr<AVCodecContext, ContextFree> context(Av().AllocContext(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(Av().FrameAlloc());
    std::unique_ptr<AVPacket, PacketFree> packet(Av().PacketAlloc());
    if (!context || !frame || !packet)
        return ImageStatus::Fail(ImageCode::TooLarge, "no memory for the tile's decompressor");
    context->width = width;
    context->height = height;
    if (row->id == AV_CODEC_ID_QTRLE || row->id == AV_CODEC_ID_CINEPAK)
        context->bits_per_coded_sample = 24;
    if (Av().Open(context.get(), codec, nullptr) < 0)
        return Fail("the decompressor '" + type + "' cannot start");
    // Decoders may read a little past the end of their input, so the copy gets zero bytes behind
    // it. The packet's size stays the true length, and the vector, not the packet, owns the bytes.
    std::vector<uint8_t> padded(data);
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->data = padded.data();
    packet->size = int(data.size());
    packet->flags |= AV_PKT_FLAG_KEY;
    // The colours travel beside the data. They are the same table Convert maps to when encoding,
    // so the indexes lead back to the same colours.
    if (row->id == AV_CODEC_ID_SMC) {
        uint8_t* palette = Av().PacketNewSideData(packet.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (!palette)
            return ImageStatus::Fail(ImageCode::TooLarge, "no memory for the tile's colours");
        std::memcpy(palette, SystemPalette().data(), AVPALETTE_SIZE);
    }
    if (Av().SendPacket(context.get(), packet.get()) < 0 || Av().ReceiveFrame(context.get(), frame.get()) < 0)
        return ImageStatus::Fail(ImageCode::Damaged, "the tile does not decompress");
    // Made only after decoding, because the frame's size and format come from the decoder.
    std::unique_ptr<SwsContext, ScaleFree> scale(Av().ScaleContext(frame->width, frame->height,
                                                                 AVPixelFormat(frame->format), frame->width,
                                                                 frame->height, AV_PIX_FMT_BGR24, SWS_POINT,
                                                                 nullptr, nullptr, nullptr));
    if (!scale)
        return Fail("the decompressed tile cannot be converted");
    // Both sides are declared full range; otherwise the scaler would take the samples as limited
    // range and stretch their contrast. Brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed
    // point, for contrast and saturation leave the rest neutral.
    if (FullRange(frame.get())) {
        const int* coefficients = Av().ScaleCoefficients(SWS_CS_DEFAULT);
        Av().ScaleColourDetails(scale.get(), coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    // Sized by the frame, not by the tile asked for, since the scaler writes the whole frame.
    ScalerBuffer whole(frame->width, frame->height, 3);
    // sws_scale reads four planes' pointers and strides, whatever the format uses.
    uint8_t* target[4] = {whole.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {whole.stride(), 0, 0, 0};
    Av().Scale(scale.get(), frame->data, frame->linesize, 0, frame->height, target, stride);
    if (!whole.GuardsIntact())
        return Fail("the decompressed tile's conversion overran its buffer");
    // A smaller frame would make the copy below read outside it. A larger one is cut at the right
    // and bottom: of a frame 32 wide, a tile of 30 takes the first 90 of 96 bytes in each row.
    if (frame->width < width || frame->height < height)
        return ImageStatus::Fail(ImageCode::Damaged, "the tile decompresses smaller than it is");
    out.Resize(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.row(y), whole.row(y), size_t(width) * 3);
    return ImageStatus::Ok();
}

}  // namespace platform
