#include "ExifFocal.h"
#include "ExitStatus.h"
#include "Photo.h"
#include "PhotoChecks.h"
#include "Rows.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "image/JpegRowsInBands.h"
#include "image/Orientation.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <new>
#include <sys/stat.h>

namespace qlstitch {

namespace {

// A JPEG's rows go straight into the photo, or into the caller's sink, unless it must
// first be turned upright.
class JpegSink : public RowSink {
public:
    JpegSink(const std::string& path, Photo& photo, const platform::ImageFile& facts, RowSink* upright,
             bool banded)
        : m_path(path), m_photo(photo), m_facts(facts), m_imageSink(m_stored),
          m_photoSink(photo.image), m_upright(upright ? upright : &m_photoSink), m_banded(banded)
    {
    }

    // The decoder has filled in the file's facts by now; the focal rule wants the size
    // as stored, which is the size the decoder gives. A photo to turn is refused in bands,
    // to be read again by one decoder: only the caller's sink takes banded rows.
    bool Start(int width, int height) override
    {
        if (m_banded && Turns()) {
            m_banded = false;
            m_turnedInBands = true;
            return false;
        }
        m_storedWidth = width;
        m_storedHeight = height;
        if (Turns())
            return m_imageSink.Start(width, height);
        if (!m_upright->Start(width, height))
            return false;
        m_photo.image.width = width;
        m_photo.image.height = height;
        return true;
    }

    unsigned char* Row(int y) override
    {
        return Turns() ? m_imageSink.Row(y) : m_upright->Row(y);
    }

    // Whether a banded decode stopped at the start because the photo must be turned; the
    // sink then takes the rows of one decoder.
    bool TurnedInBands() const { return m_turnedInBands; }

    // Whether the rows went to the caller's sink rather than into the photo.
    bool IntoCallersSink() const { return !Turns() && m_upright != &m_photoSink; }

    // After a good decode: the photo's Exif facts, read only now so that a decode does not
    // wait while the lens database is read for another, and the upright pixels.
    void Finish()
    {
        m_photo.exif = ReadExifFacts(m_path, unsigned(m_storedWidth), unsigned(m_storedHeight));
        m_photo.focal35mm = m_photo.exif.focal35mm;
        if (!Turns())
            return;
        m_photo.image = platform::ApplyOrientation(m_stored, m_facts.orientation);
        m_stored = Image{};
    }

private:
    bool Turns() const { return m_facts.orientation >= 2 && m_facts.orientation <= 8; }

    const std::string& m_path;
    Photo& m_photo;
    const platform::ImageFile& m_facts;
    Image m_stored;
    ImageSink m_imageSink;
    ImageSink m_photoSink;
    RowSink* m_upright;
    bool m_banded;
    bool m_turnedInBands = false;
    int m_storedWidth = 0, m_storedHeight = 0;
};

// A PNG's signature: the format a user most often has that no reader here takes.
bool IsPng(const std::string& path)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(reinterpret_cast<char*>(head), sizeof head) && std::equal(head, head + 8, kSignature);
}

[[noreturn]] void Refuse(const std::string& path, const platform::ImageStatus& read,
                         platform::ImageFormat format)
{
    // qlstitch takes the photographs a camera or a scanner gives: no PICT.
    if (read.ok() || (read.code == platform::ImageCode::Unsupported &&
                      format == platform::ImageFormat::Unknown))
        throw Failure(kExitUnsupportedFormat, path + (IsPng(path) ? ": a PNG file, which is not read: convert it to "
                                                                   "JPEG or TIFF"
                                                                 : ": not a JPEG, TIFF or BMP file"));
    switch (read.code) {
    case platform::ImageCode::Unsupported:
        throw Failure(kExitUnsupportedFormat, path + ": unsupported image: " + read.reason);
    case platform::ImageCode::CannotOpen:
        throw Failure(kExitUnreadablePhoto, path + ": " + read.reason);
    // A picture the memory cannot hold is the machine's shortage, not the file's fault.
    case platform::ImageCode::NoMemory:
        throw Failure(kExitOutOfMemory, path + ": not enough memory: " + read.reason);
    default:
        if (read.reason == "is an empty file")
            throw Failure(kExitUnreadablePhoto, path + ": empty file");
        throw Failure(kExitUnreadablePhoto, path + ": damaged or truncated image: " + read.reason);
    }
}

bool IsRegularJpeg(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           platform::SniffFileFormat(path) == platform::ImageFormat::Jpeg;
}

}  // namespace

Photo ReadPhoto(const std::string& path) { return ReadPhoto(path, nullptr, nullptr); }

Photo ReadPhoto(const std::string& path, RowSink* upright, bool* intoUpright, int bands)
{
    Photo photo;
    photo.path = path;
    if (intoUpright)
        *intoUpright = false;
    if (IsRegularJpeg(path)) {
        const bool banded = upright && bands > 1;
        platform::ImageFile facts;
        JpegSink sink(path, photo, facts, upright, banded);
        platform::ImageStatus read = banded ? platform::ReadJpegRowsInBands(path, sink, facts, bands)
                                            : platform::ReadJpegRows(path, sink, facts);
        if (sink.TurnedInBands()) {
            facts = platform::ImageFile{};
            read = platform::ReadJpegRows(path, sink, facts);
        }
        if (!read.ok())
            Refuse(path, read, facts.format);
        sink.Finish();
        if (intoUpright)
            *intoUpright = sink.IntoCallersSink();
        return photo;
    }

    // A picture is refused before it is decoded: it can only cost memory.
    if (platform::SniffFileFormat(path) == platform::ImageFormat::Pict)
        Refuse(path, platform::ImageStatus::Ok(), platform::ImageFormat::Pict);
    // A photo refused for its size is refused before it is decoded.
    platform::ImageFile file;
    platform::ReadOptions options;
    std::exception_ptr unsuitable;
    options.checkSize = [&](int width, int height) {
        try {
            CheckPhotoSize(path, width, height);
            return platform::ImageStatus::Ok();
        } catch (const Failure&) {
            unsuitable = std::current_exception();
            return platform::ImageStatus::Fail(platform::ImageCode::Unsupported, "unsuitable size");
        }
    };
    platform::ImageStatus read = platform::ReadImageFile(path, file, options);
    if (unsuitable)
        std::rethrow_exception(unsuitable);
    if (!read.ok() || file.format == platform::ImageFormat::Pict)
        Refuse(path, read, file.format);
    if (file.format == platform::ImageFormat::Jpeg) {
        // The focal rule wants the sensor's pixel size, that is the size as stored.
        bool turned = file.orientation >= 5;
        unsigned storedWidth = unsigned(turned ? file.pixels.height : file.pixels.width);
        unsigned storedHeight = unsigned(turned ? file.pixels.width : file.pixels.height);
        photo.exif = ReadExifFacts(path, storedWidth, storedHeight);
        photo.focal35mm = photo.exif.focal35mm;
    }
    photo.image = std::move(file.pixels);
    return photo;
}

}  // namespace qlstitch
