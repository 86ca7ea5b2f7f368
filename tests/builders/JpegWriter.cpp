/*
 * Builds JPEG bytes either by hand or with libjpeg. The chained methods append to one shared
 * big-endian writer in call order, and the payload builders go through segment(), which derives
 * the length field. Order is not checked, so a well-formed stream needs soi() first, frame()
 * before scan() and eoi() last. encodeJpeg() only makes the samples and leaves the compression to
 * encodeJpegOf(), while insertAfterSoi() splices ready segments into a finished file.
 */
#include "JpegWriter.h"

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace qltest {

// The explicit length keeps the zero byte inside the view, which would otherwise end before it.
const std::string_view kXmpNamespace("http://ns.adobe.com/xap/1.0/\0", 29);

JpegWriter& JpegWriter::soi()
{
    w_.u8(0xFF).u8(0xD8);
    return *this;
}

JpegWriter& JpegWriter::eoi()
{
    w_.u8(0xFF).u8(0xD9);
    return *this;
}

JpegWriter& JpegWriter::segment(uint8_t marker, const Bytes& payload)
{
    // The length field counts its own two bytes, so 65533 payload bytes give 65535, the largest
    // value it holds; one more would wrap to 0 in the cast below.
    if (payload.size() + 2 > 0xFFFF)
        throw std::invalid_argument("a JPEG segment holds at most 65533 payload bytes");
    return segmentWithLength(marker, static_cast<uint16_t>(payload.size() + 2), payload);
}

JpegWriter& JpegWriter::segmentWithLength(uint8_t marker, uint16_t length, const Bytes& payload)
{
    w_.u8(0xFF).u8(marker).u16(length).bytes(payload);
    return *this;
}

JpegWriter& JpegWriter::jfif(uint8_t units, uint16_t xDensity, uint16_t yDensity, uint16_t version)
{
    ByteWriter p(Endian::Big);
    p.text("JFIF").u8(0).u16(version).u8(units).u16(xDensity).u16(yDensity).u8(0).u8(0);
    return segment(0xE0, p.data());
}

JpegWriter& JpegWriter::exif(const Bytes& exifPayload)
{
    return segment(0xE1, exifPayload);
}

JpegWriter& JpegWriter::xmp(std::string_view packet)
{
    ByteWriter p;
    p.text(kXmpNamespace).text(packet);
    return segment(0xE1, p.data());
}

JpegWriter& JpegWriter::heap(const Bytes& heapImage)
{
    return segment(0xE0, heapImage);
}

JpegWriter& JpegWriter::icc(const Bytes& profileChunk, uint8_t sequence, uint8_t chunks)
{
    ByteWriter p;
    p.text("ICC_PROFILE").u8(0).u8(sequence).u8(chunks).bytes(profileChunk);
    return segment(0xE2, p.data());
}

JpegWriter& JpegWriter::iim(const Bytes& iimBlock)
{
    ByteWriter p(Endian::Big);
    // The 16-bit zero after the resource id is an empty name, padded to an even size.
    p.text("Photoshop 3.0").u8(0).text("8BIM").u16(0x0404).u16(0);
    p.u32(static_cast<uint32_t>(iimBlock.size())).bytes(iimBlock);
    // Resource data is padded to an even size, but the size field keeps the real length: a 5-byte
    // block states 5 and takes 6 bytes.
    if (iimBlock.size() % 2 != 0)
        p.u8(0);
    return segment(0xED, p.data());
}

JpegWriter& JpegWriter::frame(uint16_t width, uint16_t height, uint8_t components, uint8_t sofMarker,
                              uint8_t lumaSampling)
{
    ByteWriter dqt(Endian::Big);
    dqt.u8(0);
    for (int i = 0; i < 64; ++i)
        dqt.u8(1);
    segment(0xDB, dqt.data());
    ByteWriter sof(Endian::Big);
    sof.u8(8).u16(height).u16(width).u8(components);
    for (uint8_t c = 1; c <= components; ++c)
        sof.u8(c).u8(c == 1 && components == 3 ? lumaSampling : 0x11).u8(0);
    return segment(sofMarker, sof.data());
}

JpegWriter& JpegWriter::scan(uint8_t components)
{
    ByteWriter sos(Endian::Big);
    sos.u8(components);
    for (uint8_t c = 1; c <= components; ++c)
        sos.u8(c).u8(0);
    sos.u8(0).u8(63).u8(0);
    segment(0xDA, sos.data());
    w_.bytes(Bytes{0x12, 0x34, 0xFF, 0x00, 0x56, 0x78});
    return *this;
}

JpegWriter& JpegWriter::raw(const Bytes& data)
{
    w_.bytes(data);
    return *this;
}

Bytes encodeJpeg(int width, int height, int components, bool withJfif, int quality)
{
    Bytes samples(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(components));
    // Each row ramps from 0 to 255 across the width, shifted by 80 per component and 3 per row,
    // modulo 256. At width 16, the pixel x = 15, y = 1 has 255 + 160 + 3 = 418, stored as 162, in
    // component 2. Width 1 divides by 1 instead of 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * components + c] =
                    static_cast<unsigned char>((x * 255 / (width > 1 ? width - 1 : 1) + c * 80 + y * 3) & 0xFF);
    return encodeJpegOf(width, height, components, samples, withJfif, quality);
}

Bytes encodeJpegOf(int width, int height, int components, const Bytes& samples, bool withJfif, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager must be in place before the compressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error instead of
    // throwing.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // JFIF flag, so that is set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = withJfif ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines() advances next_scanline, which also selects the row, so samples must
    // hold width * height * components bytes.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<unsigned char*>(samples.data()) +
                            static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width) * components};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The library allocated this buffer with malloc and destroying the compressor does not release
    // it, so it is copied and then freed here.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

Bytes insertAfterSoi(const Bytes& jpeg, const Bytes& segments)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw std::invalid_argument("not a JPEG");
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace qltest
