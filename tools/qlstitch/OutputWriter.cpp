#include "OutputWriter.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "DibImage.h"
#include "ExitStatus.h"
#include "JpegIo.h"
#include "TiffIo.h"
#include "files/SiblingTempFile.h"

namespace qlstitch {

OutputWriter::OutputWriter(const std::string& target, int quality)
    : m_target(target), m_format(FormatFromExtension(target)), m_quality(quality)
{
    if (m_format == ImageFormat::Unknown)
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
    std::string reason;
    bool written = false;
    if (m_format == ImageFormat::Bmp) {
        Image panorama;
        bool unsupported = false;
        if (!ReadBmp(resultBmp, panorama, reason, &unsupported))
            throw Failure(kExitStitchFailed, "the engine's panorama " + reason);
        written = WriteBmp(m_temp->path(), panorama);
    } else {
        // The panorama goes to the encoder a band of rows at a time, never whole.
        BmpFileRows rows;
        if (!rows.Open(resultBmp, reason))
            throw Failure(kExitStitchFailed, "the engine's panorama " + reason);
        if (m_format == ImageFormat::Jpeg)
            written = WriteJpeg(m_temp->path(), rows, m_quality);
        else if (m_format == ImageFormat::Tiff)
            written = WriteTiff(m_temp->path(), rows);
    }
    if (!written || !m_temp->commit()) {
        m_temp->discard();
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written (disk full?)");
    }
}

}  // namespace qlstitch
