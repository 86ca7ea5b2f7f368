/*
 * Builds the bytes of a chunked camera file from records a test fills in. The setters return the
 * object so that calls can be chained, and they change only the stored records; Build then writes
 * the signature and the chunks in ascending tag order, leaving the object reusable.
 */
#include "SecondLineRawFile.h"

namespace qltest {

namespace {

void Chunk(ByteWriter& w, uint16_t tag, const Bytes& data)
{
    // The length covers the data alone, not the six bytes of tag and length before it.
    w.u16(tag).u32(uint32_t(data.size())).bytes(data);
}

}  // namespace

SecondLineRawFile& SecondLineRawFile::Property(uint16_t id, const Bytes& data)
{
    ByteWriter w;
    w.u16(id).u32(uint32_t(data.size())).bytes(data);
    // Records are appended, so setting an id twice leaves both in the file, in call order.
    properties.insert(properties.end(), w.data().begin(), w.data().end());
    return *this;
}

SecondLineRawFile& SecondLineRawFile::Property32(uint16_t id, uint32_t value)
{
    return Property(id, ByteWriter().u32(value).take());
}

SecondLineRawFile& SecondLineRawFile::Property16s(uint16_t id, std::initializer_list<uint16_t> values)
{
    ByteWriter w;
    for (uint16_t v : values)
        w.u16(v);
    return Property(id, w.take());
}

SecondLineRawFile& SecondLineRawFile::Image(uint8_t kind, uint16_t width, uint16_t height)
{
    fullView[32] = kind;
    // Both size groups get the same values, low byte first: 4000 is stored as 160, 15.
    fullView[36] = uint8_t(width), fullView[37] = uint8_t(width >> 8);
    fullView[38] = uint8_t(height), fullView[39] = uint8_t(height >> 8);
    fullView[54] = uint8_t(width), fullView[55] = uint8_t(width >> 8);
    fullView[56] = uint8_t(height), fullView[57] = uint8_t(height >> 8);
    return *this;
}

SecondLineRawFile& SecondLineRawFile::Lcd(uint32_t width, uint32_t height, const Bytes& data)
{
    lcdImage = ByteWriter().u32(width).u32(height).bytes(data).take();
    return *this;
}

Bytes SecondLineRawFile::Build() const
{
    ByteWriter w;
    w.text("QLB2RAW").u8(0);
    Chunk(w, 1, fullView);
    Chunk(w, 2, view);
    if (!properties.empty())
        Chunk(w, 3, properties);
    // An optional that holds empty bytes still writes a chunk of length zero; only an unset one is
    // left out.
    if (optionArea)
        Chunk(w, 4, *optionArea);
    for (const auto& [number, data] : makerNoteTags)
        Chunk(w, 5, ByteWriter().u16(number).bytes(data).take());
    if (embeddedJpeg)
        Chunk(w, 6, *embeddedJpeg);
    if (dcfThumbnail)
        Chunk(w, 7, *dcfThumbnail);
    if (lcdImage)
        Chunk(w, 8, *lcdImage);
    if (developedBlock)
        Chunk(w, 9, *developedBlock);
    return w.take();
}

SecondLineRawFile SecondLineCamera(uint32_t modelId, uint16_t width, uint16_t height)
{
    SecondLineRawFile file;
    file.Image(11, width, height);
    file.Property32(58, modelId);
    file.Property16s(6, {3});
    return file;
}

}  // namespace qltest
