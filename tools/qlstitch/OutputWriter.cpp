#include "OutputWriter.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "ExitStatus.h"
#include "files/SiblingTempFile.h"
#include "image/BmpFileRows.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "image/TiffFormat.h"

namespace qlstitch {

namespace {

bool IsOutputFormat(platform::ImageFormat format)
{
    return format == platform::ImageFormat::Jpeg || format == platform::ImageFormat::Tiff ||
           format == platform::ImageFormat::Bmp;
}

}  // namespace

OutputWriter::OutputWriter(const std::string& target, int quality)
    : m_target(target), m_format(platform::FormatFromExtension(target)), m_quality(quality)
{
    if (!IsOutputFormat(m_format))
        throw Failure(kExitUnsupportedFormat,
                      target + ": the output must end in .jpg, .jpeg, .tif, .tiff or .bmp");
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw Failure(kExitOutputNotWritable, target + ": cannot be written: not a regular file");
    errno = 0;
    m_temp = std::make_unique<platform::SiblingTempFile>(target);
    if (!m_temp->ok())
        throw Failure(kExitOutputNotWritable,
                      target + ": cannot be written" +
                          (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

OutputWriter::~OutputWriter() = default;

void OutputWriter::Write(const std::string& resultBmp)
{
    platform::WriteOptions options;
    options.jpegQuality = m_quality;
    options.tiffLzw = true;
    platform::ImageStatus written;
    if (m_format == platform::ImageFormat::Bmp) {
        platform::ImageFile panorama;
        if (platform::ImageStatus read = platform::ReadImageFile(resultBmp, panorama); !read.ok())
            throw Failure(kExitStitchFailed, "the engine's panorama " + read.reason);
        written = platform::WriteImageFile(m_temp->path(), m_format, panorama.pixels, options);
    } else {
        // The panorama goes to the encoder a band of rows at a time, never whole.
        platform::BmpFileRows rows;
        std::string reason;
        if (!rows.Open(resultBmp, reason))
            throw Failure(kExitStitchFailed, "the engine's panorama " + reason);
        written = m_format == platform::ImageFormat::Jpeg
                      ? platform::WriteJpegRows(m_temp->path(), rows, options)
                      : platform::WriteTiffRows(m_temp->path(), rows, options);
    }
    if (!written.ok() || !m_temp->commit()) {
        m_temp->discard();
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written (disk full?)");
    }
}

}  // namespace qlstitch
