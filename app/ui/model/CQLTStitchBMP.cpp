// The 24-bit BMP files that pass between the user interface and the engine: each photograph's
// full-size file, written here, and the engine's full-size result, read here. Both have a 14-byte
// file header, a 40-byte information header, no palette and bottom-up rows of blue, green, red
// padded to a multiple of 4 bytes.
#include "CQLTStitch.h"

#include <QFile>

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int kPixelsOffset = 54;
constexpr int kInfoHeaderSize = 40;
// Beyond this a side is no photograph or panorama but a damaged header.
constexpr int32_t kMaxSide = 1 << 20;

size_t Stride(int width)
{
    return (size_t(width) * 3 + 3) / 4 * 4;
}

void Put16(char* at, uint16_t value)
{
    at[0] = char(value & 0xff);
    at[1] = char(value >> 8);
}

void Put32(char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

int32_t Get32(const unsigned char* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

uint16_t Get16(const unsigned char* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

// The layouts the writer reads directly: grey, red-green-blue and red-green-blue-alpha bytes.
int SourceBytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8: return 1;
    case QImage::Format_RGB888: return 3;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied: return 4;
    default: return 0;
    }
}

}  // namespace

std::optional<QByteArray> CQLTStitch::createBMPDataFromNSImage(const QImage& source)
{
    if (source.isNull())
        return std::nullopt;
    QImage image = source;
    if (SourceBytesPerPixel(image.format()) == 0)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bytesPerPixel = SourceBytesPerPixel(image.format());
    if (image.isNull() || bytesPerPixel == 0)
        return std::nullopt;

    const int width = image.width();
    const int height = image.height();
    const size_t stride = Stride(width);
    const size_t total = kPixelsOffset + stride * size_t(height);
    if (total > size_t(std::numeric_limits<int32_t>::max()) || total > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    QByteArray data;
    try {
        data = QByteArray(qsizetype(total), '\0');
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    char* bytes = data.data();
    Put16(bytes + 0, 0x4D42);
    Put32(bytes + 2, uint32_t(total));
    Put32(bytes + 10, kPixelsOffset);
    Put32(bytes + 14, kInfoHeaderSize);
    Put32(bytes + 18, uint32_t(width));
    Put32(bytes + 22, uint32_t(height));
    Put16(bytes + 26, 1);
    Put16(bytes + 28, 24);

    for (int i = 0; i < height; ++i) {
        const uchar* in = image.constScanLine(i);
        char* out = bytes + kPixelsOffset + size_t(height - 1 - i) * stride;
        for (int x = 0; x < width; ++x, in += bytesPerPixel, out += 3) {
            if (bytesPerPixel == 1) {
                out[0] = out[1] = out[2] = char(in[0]);
            } else {
                out[0] = char(in[2]);
                out[1] = char(in[1]);
                out[2] = char(in[0]);
            }
        }
    }
    return data;
}

QImage CQLTStitch::createNSImageFromBMPFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    unsigned char header[kPixelsOffset];
    if (file.read(reinterpret_cast<char*>(header), kPixelsOffset) != kPixelsOffset)
        return QImage();
    const int32_t width = Get32(header + 18);
    const int32_t height = Get32(header + 22);
    if (Get16(header) != 0x4D42 || Get16(header + 28) != 24 || Get32(header + 30) != 0 || width <= 0 ||
        height <= 0 || width > kMaxSide || height > kMaxSide)
        return QImage();
    const size_t stride = Stride(width);
    if (size_t(file.size()) < kPixelsOffset + stride * size_t(height))
        return QImage();

    QImage image;
    QByteArray row;
    try {
        image = QImage(width, height, QImage::Format_RGB888);
        row.resize(qsizetype(stride));
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    if (image.isNull())
        return QImage();
    // The file's rows run bottom-up: file row height - 1 - r is image row r.
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        if (file.read(row.data(), qsizetype(stride)) != qsizetype(stride))
            return QImage();
        const auto* in = reinterpret_cast<const uchar*>(row.constData());
        uchar* out = image.scanLine(height - 1 - fileRow);
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}
