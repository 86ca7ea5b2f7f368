/*
 * Moves the two BMP headers between structs and file bytes, field by field at explicit offsets, so
 * neither struct padding nor the processor's byte order reaches the file. Decoding checks nothing:
 * the caller must supply 14 or 40 readable bytes and judge the type, sizes and offsets itself.
 */
#include "bytes/qlBmpHeader.h"

#include "bytes/qlByteOrder.h"

qlBmpFileHeader qlBmpFileHeader::Decode(const uint8_t* bytes)
{
    qlBmpFileHeader h;
    h.bfType = qlLoadLE16(bytes);
    h.bfSize = qlLoadLE32(bytes + 2);
    h.bfReserved1 = qlLoadLE16(bytes + 6);
    h.bfReserved2 = qlLoadLE16(bytes + 8);
    // This field starts at byte 10, where a struct copied whole would have padding after the
    // 16-bit type and put it elsewhere.
    h.bfOffBits = qlLoadLE32(bytes + 10);
    return h;
}

void qlBmpFileHeader::Encode(uint8_t* bytes) const
{
    qlStoreLE16(bytes, bfType);
    qlStoreLE32(bytes + 2, bfSize);
    qlStoreLE16(bytes + 6, bfReserved1);
    qlStoreLE16(bytes + 8, bfReserved2);
    qlStoreLE32(bytes + 10, bfOffBits);
}

qlBmpInfoHeader qlBmpInfoHeader::Decode(const uint8_t* bytes)
{
    qlBmpInfoHeader h;
    h.size = qlLoadLE32(bytes);
    h.width = static_cast<int32_t>(qlLoadLE32(bytes + 4));
    // The cast keeps the sign: the stored value 0xFFFFFFFE becomes -2, two rows stored top-down.
    h.height = static_cast<int32_t>(qlLoadLE32(bytes + 8));
    h.planes = qlLoadLE16(bytes + 12);
    h.bitsPerPixel = qlLoadLE16(bytes + 14);
    h.compression = qlLoadLE32(bytes + 16);
    h.imageSize = qlLoadLE32(bytes + 20);
    h.xPixelsPerMetre = static_cast<int32_t>(qlLoadLE32(bytes + 24));
    h.yPixelsPerMetre = static_cast<int32_t>(qlLoadLE32(bytes + 28));
    h.coloursUsed = qlLoadLE32(bytes + 32);
    h.coloursImportant = qlLoadLE32(bytes + 36);
    return h;
}

void qlBmpInfoHeader::Encode(uint8_t* bytes) const
{
    qlStoreLE32(bytes, size);
    qlStoreLE32(bytes + 4, static_cast<uint32_t>(width));
    qlStoreLE32(bytes + 8, static_cast<uint32_t>(height));
    qlStoreLE16(bytes + 12, planes);
    qlStoreLE16(bytes + 14, bitsPerPixel);
    qlStoreLE32(bytes + 16, compression);
    qlStoreLE32(bytes + 20, imageSize);
    qlStoreLE32(bytes + 24, static_cast<uint32_t>(xPixelsPerMetre));
    qlStoreLE32(bytes + 28, static_cast<uint32_t>(yPixelsPerMetre));
    qlStoreLE32(bytes + 32, coloursUsed);
    qlStoreLE32(bytes + 36, coloursImportant);
}

void qlWriteBmpHeaders(uint32_t fileSize, uint32_t pixelsAt, const qlBmpInfoHeader& info,
                       uint8_t bytes[kQlBmpHeadersSize])
{
    // The reserved fields keep their zero defaults.
    qlBmpFileHeader file;
    file.bfType = qlBmpFileHeader::kType;
    file.bfSize = fileSize;
    file.bfOffBits = pixelsAt;
    file.Encode(bytes);
    // The information header follows directly, at byte 14, and is written as given; its sizes are
    // not compared with fileSize or pixelsAt.
    info.Encode(bytes + qlBmpFileHeader::kSize);
}
