#include "DibImage.h"
#include "ExifFocal.h"
#include "ExitStatus.h"
#include "ImageFormat.h"
#include "JpegIo.h"
#include "Orientation.h"
#include "Photo.h"
#include "TiffIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace qlstitch {

namespace {

// A JPEG's rows go straight into the DIB unless the photo must first be turned upright.
class JpegSink : public RowSink {
public:
    JpegSink(const std::string& path, Photo& photo, CDib* dib)
        : m_path(path), m_photo(photo), m_dib(dib), m_imageSink(m_stored)
    {
    }

    bool Start(int width, int height) override
    {
        m_facts = ReadExifFacts(m_path, unsigned(width), unsigned(height));
        m_photo.focal35mm = m_facts.focal35mm;
        if (m_dib && !Turns()) {
            m_dibSink = std::make_unique<DibSink>(*m_dib);
            m_photo.image.width = width;
            m_photo.image.height = height;
            return m_dibSink->Start(width, height);
        }
        return m_imageSink.Start(width, height);
    }

    unsigned char* Row(int y) override
    {
        return m_dibSink ? m_dibSink->Row(y) : m_imageSink.Row(y);
    }

    // After a good decode: the upright pixels into the photo, or into the DIB.
    bool Finish()
    {
        if (m_dibSink)
            return true;
        m_photo.image = ApplyOrientation(m_stored, m_facts.orientation);
        m_stored = Image{};
        return !m_dib || HandToDib(m_photo.image, *m_dib);
    }

    static bool HandToDib(Image& image, CDib& dib)
    {
        if (!ImageToDib(image, dib))
            return false;
        image.bgr = std::vector<uint8_t>();
        return true;
    }

private:
    bool Turns() const { return m_facts.orientation >= 2 && m_facts.orientation <= 8; }

    const std::string& m_path;
    Photo& m_photo;
    CDib* m_dib;
    ExifFacts m_facts;
    Image m_stored;
    ImageSink m_imageSink;
    std::unique_ptr<DibSink> m_dibSink;
};

[[noreturn]] void Refuse(const std::string& path, const std::string& reason, bool unsupported)
{
    if (unsupported)
        throw Failure(kExitUnsupportedFormat, path + ": unsupported image: " + reason);
    throw Failure(kExitUnreadablePhoto, path + ": damaged or truncated image: " + reason);
}

}  // namespace

Photo ReadPhoto(const std::string& path, CDib* dib)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw Failure(kExitUnreadablePhoto, path + ": no such file");
    if (!S_ISREG(info.st_mode))
        throw Failure(kExitUnreadablePhoto, path + ": not a regular file");
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        throw Failure(kExitUnreadablePhoto, path + ": cannot be read: " + std::strerror(errno));

    Photo photo;
    photo.path = path;
    std::string reason;
    bool unsupported = false;
    bool ok = false;
    switch (SniffFormat(path)) {
    case ImageFormat::Jpeg: {
        JpegSink sink(path, photo, dib);
        if (!ReadJpeg(path, sink, reason, &unsupported))
            Refuse(path, reason, unsupported);
        if (!sink.Finish())
            throw std::bad_alloc();
        return photo;
    }
    case ImageFormat::Tiff:
        ok = ReadTiff(path, photo.image, reason);
        break;
    case ImageFormat::Bmp:
        ok = ReadBmp(path, photo.image, reason, &unsupported);
        break;
    case ImageFormat::Unknown:
        if (info.st_size == 0)
            throw Failure(kExitUnreadablePhoto, path + ": empty file");
        throw Failure(kExitUnsupportedFormat, path + ": not a JPEG, TIFF or BMP file");
    }
    if (!ok)
        Refuse(path, reason, unsupported);
    if (dib && !JpegSink::HandToDib(photo.image, *dib))
        throw std::bad_alloc();
    return photo;
}

}  // namespace qlstitch
