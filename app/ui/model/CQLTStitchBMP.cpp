// The 24-bit BMP files that pass between the user interface and the engine: a picture's file
// made here, and the engine's full-size result, read here. Both go through the program's one
// BMP reader and writer.
#include "CQLTStitch.h"

#include <QFile>

#include <cstring>
#include <new>
#include <string>

#include "image/BmpFileRows.h"
#include "image/BmpFormat.h"

namespace {

// Beyond this a side is no photograph or panorama but a damaged header.
constexpr int kMaxSide = 1 << 20;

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

    platform::RgbImage pixels;
    std::vector<uint8_t> file;
    try {
        pixels.Resize(image.width(), image.height());
        for (int y = 0; y < pixels.height; ++y) {
            const uchar* in = image.constScanLine(y);
            uint8_t* out = pixels.row(y);
            for (int x = 0; x < pixels.width; ++x, in += bytesPerPixel, out += 3) {
                if (bytesPerPixel == 1) {
                    out[0] = out[1] = out[2] = in[0];
                } else {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
            }
        }
        if (!platform::EncodeBmp(pixels, file).ok())
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

QImage CQLTStitch::createNSImageFromBMPFile(const QString& path)
{
    platform::BmpFileRows rows;
    std::string reason;
    if (!rows.Open(QFile::encodeName(path).toStdString(), reason) || rows.Width() > kMaxSide ||
        rows.Height() > kMaxSide)
        return QImage();
    QImage image;
    try {
        image = QImage(rows.Width(), rows.Height(), QImage::Format_RGB888);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    if (image.isNull())
        return QImage();
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* in = rows.Row(y);
        if (!in)
            return QImage();
        uchar* out = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}
