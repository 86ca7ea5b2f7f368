/*
 * Reads and writes image files by choosing the codec for a format. ReadImageFile checks the path,
 * finds the format by content, and hands JPEG and TIFF readers the path, while BMP and PICT are
 * loaded whole and decoded from memory. WriteImageFile splits the formats the same way: BMP and
 * PICT are encoded in memory first, so a failed encoding returns before the target file is opened.
 * The format limits are a constant table that LimitsOf searches and CheckFormatLimits applies.
 */
#include "image/ImageFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/BmpFormat.h"
#include "image/DecodeLimit.h"
#include "image/JpegFormat.h"
#include "image/PictFormat.h"
#include "image/TiffFormat.h"

namespace platform {

namespace {

// JPEG's frame header holds 16-bit sizes and libjpeg stops at 65500; classic TIFF and BMP
// keep 32-bit offsets and sizes; a picture's coordinates are 16-bit and its rows' byte
// count 14-bit, so 32-bit pixels end at 4095 a row.
constexpr FormatLimits kLimits[] = {
    {ImageFormat::Jpeg, 65500, 65500, 0},
    {ImageFormat::Tiff, INT_MAX, INT_MAX, 0xFFFFFFFFull},
    {ImageFormat::Bmp, INT_MAX, INT_MAX, 0xFFFFFFFFull},
    {ImageFormat::Pict, 0x3FFF / 4, 0x7FFF, 0},
    {ImageFormat::Unknown, 0, 0, 0},
};

// Bytes of the uncompressed pixels and the few headers around them.
uint64_t UncompressedBytes(ImageFormat format, int width, int height)
{
    // Widened before multiplying, since three times a large width would overflow an int.
    uint64_t stride = uint64_t(width) * 3;
    // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16.
    if (format == ImageFormat::Bmp)
        stride = (stride + 3) / 4 * 4;
    return stride * uint64_t(height) + 4096;
}

ImageStatus Refuse(std::string reason) { return ImageStatus::Fail(ImageCode::TooLarge, std::move(reason)); }

}  // namespace

const FormatLimits& LimitsOf(ImageFormat format)
{
    for (const FormatLimits& row : kLimits)
        if (row.format == format)
            return row;
    // The Unknown row must stay last in the table: it is the answer for a format without a row,
    // and its zeros allow no size.
    return kLimits[std::size(kLimits) - 1];
}

ImageStatus CheckFormatLimits(ImageFormat format, int width, int height)
{
    const FormatLimits& limits = LimitsOf(format);
    // Tested before the sizes, as the zero limits of this row would otherwise give a message about
    // 0 pixels a row.
    if (format == ImageFormat::Unknown)
        return ImageStatus::Fail(ImageCode::Unsupported, "no such image format");
    std::string name = FormatName(format);
    if (width > limits.maxWidth)
        return Refuse(name + " takes at most " + std::to_string(limits.maxWidth) + " pixels a row");
    if (height > limits.maxHeight)
        return Refuse(name + " takes at most " + std::to_string(limits.maxHeight) + " rows");
    // A maxFileBytes of 0 means no limit in bytes. A TIFF of 40000 x 40000 passes the side limits
    // but needs 4,800,004,096 bytes, above 4,294,967,295, and is refused here.
    if (limits.maxFileBytes && UncompressedBytes(format, width, height) > limits.maxFileBytes)
        return Refuse(name + " files cannot be larger than 4 GB");
    return ImageStatus::Ok();
}

// The type is checked on the open descriptor, not on the path, so the file that was checked is the
// one that is read. The caller closes the returned FILE, which also closes the descriptor.
FILE* OpenRegularFile(const std::string& path)
{
    // Opened without waiting, so that a named pipe with no writer is found out rather than
    // waited on; a regular file reads the same either way.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself; ReadWholeFile picks its message by this
        // value.
        errno = ENODEV;
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    // A failed fdopen does not take over the descriptor, so it is still ours to close.
    if (!file)
        close(fd);
    return file;
}

// The size is taken once, after opening: a file that shrinks meanwhile is reported as Damaged, and
// bytes added later are not read. After a failed read `bytes` may hold partial data, so use it
// only when the status is ok.
ImageStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    FILE* file = OpenRegularFile(path);
    if (!file)
        return errno == ENODEV
                   ? ImageStatus::Fail(ImageCode::CannotOpen, "is not a regular file")
                   : ImageStatus::Fail(ImageCode::CannotOpen, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::CannotOpen, "is not a regular file");
    }
    // Compared before the vector grows, so an oversized file costs no allocation; a file of
    // exactly maxBytes is accepted.
    if (uint64_t(info.st_size) > maxBytes) {
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large to be read: " + ByteSizeText(uint64_t(info.st_size)));
    }
    try {
        // The exception is caught here because the FILE has to be closed by hand on every way out.
        bytes.resize(size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    // An empty file is a success with no bytes; fread is skipped because data() may be null then.
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // Asked before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || got != bytes.size())
        return ImageStatus::Fail(ImageCode::Damaged, "could not be read completely");
    return ImageStatus::Ok();
}

ImageStatus WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // "wb" empties an existing file at once, so a later failure leaves it short.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, std::string("cannot be created: ") + std::strerror(errno));
    // Cleared so that a value left by an earlier call is not reported as the cause of a failed
    // write.
    errno = 0;
    size_t put = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Small writes may still sit in the stream's buffer; flushing brings out an error such as a
    // full disk while errno can be kept.
    bool failed = put != bytes.size() || std::fflush(file) != 0 || std::ferror(file);
    int error = errno;
    // fclose stands first in the condition so that the file is closed even when the write has
    // already failed. Its own errno is used only if none was saved before.
    if (std::fclose(file) != 0 || failed)
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely",
                                 error ? error : errno);
    return ImageStatus::Ok();
}

ImageStatus ReadImageFile(const std::string& path, ImageFile& out, const ReadOptions& options)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return ImageStatus::Fail(ImageCode::CannotOpen, "no such file");
    if (!S_ISREG(info.st_mode))
        return ImageStatus::Fail(ImageCode::CannotOpen, "not a regular file");
    // Opened only to learn why a file cannot be read: SniffFileFormat answers Unknown for that
    // too, which would be reported as a wrong format. The regular file test comes first, as fopen
    // on a named pipe would wait for a writer.
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        return ImageStatus::Fail(ImageCode::CannotOpen, std::string("cannot be read: ") + std::strerror(errno));
    // Clears what an earlier read left in `out`; the failures above return with it untouched.
    out = ImageFile();
    ImageFormat format = SniffFileFormat(path);
    out.format = format;
    if (format == ImageFormat::Jpeg)
        return ReadJpeg(path, out, options);
    if (format == ImageFormat::Tiff)
        return ReadTiff(path, out, options);
    if (format == ImageFormat::Unknown)
        return info.st_size == 0 ? ImageStatus::Fail(ImageCode::Damaged, "is an empty file")
                                 : ImageStatus::Fail(ImageCode::Unsupported, "is not a JPEG, TIFF, BMP or PICT file");
    // Only BMP and PICT get this far.
    std::vector<uint8_t> bytes;
    if (ImageStatus read = ReadWholeFile(path, bytes); !read.ok())
        return read;
    ImageStatus decoded = format == ImageFormat::Bmp ? DecodeBmp(bytes.data(), bytes.size(), out)
                                                     : DecodePict(bytes.data(), bytes.size(), out);
    // Rows decoded before the failure are dropped, while out.format keeps the format that was
    // found.
    if (!decoded.ok())
        out.pixels = RgbImage();
    return decoded;
}

ImageStatus WriteImageFile(const std::string& path, ImageFormat format, const RgbImage& image,
                           const WriteOptions& options)
{
    std::vector<uint8_t> bytes;
    ImageStatus made;
    switch (format) {
    case ImageFormat::Jpeg: return WriteJpeg(path, image, options);
    case ImageFormat::Tiff: return WriteTiff(path, image, options);
    case ImageFormat::Bmp: made = EncodeBmp(image, bytes); break;
    case ImageFormat::Pict: made = EncodePict(image, bytes); break;
    case ImageFormat::Unknown: return ImageStatus::Fail(ImageCode::Unsupported, "no such image format");
    }
    if (!made.ok())
        return made;
    return WriteWholeFile(path, bytes);
}

}  // namespace platform
