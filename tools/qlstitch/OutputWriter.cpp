#include "OutputWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "Progress.h"
#include "files/SiblingTempFile.h"
#include "image/BmpFileRows.h"
#include "image/ImageFile.h"
#include "image/JpegBands.h"
#include "image/JpegFormat.h"
#include "image/TiffFormat.h"

namespace qlstitch {

namespace {

bool IsOutputFormat(platform::ImageFormat format)
{
    return format == platform::ImageFormat::Jpeg || format == platform::ImageFormat::Tiff ||
           format == platform::ImageFormat::Bmp;
}

std::string FolderOf(const std::string& target)
{
    size_t slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : target.substr(0, slash);
}

// The panorama's rows until a Ctrl-C or SIGTERM arrives; then no more, so that the
// encoder stops at once and the temporary file is thrown away.
class CancellableRows : public platform::RowSource {
public:
    explicit CancellableRows(platform::RowSource& rows) : m_rows(rows) {}
    int Width() const override { return m_rows.Width(); }
    int Height() const override { return m_rows.Height(); }
    const uint8_t* Row(int y) override
    {
        ReportPercent(unsigned(int64_t(y) * 100 / std::max(1, Height())));
        return CancelRequested() ? nullptr : m_rows.Row(y);
    }

private:
    platform::RowSource& m_rows;
};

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
    // Only asked here: the temporary file beside the target is made when writing starts,
    // so a run that fails or is stopped before then leaves nothing there.
    const std::string folder = FolderOf(target);
    errno = 0;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(folder.c_str(), W_OK | X_OK) != 0)
        throw Failure(kExitOutputNotWritable,
                      target + ": cannot be written" +
                          (errno ? std::string(": ") + std::strerror(errno) : std::string(": no such folder")));
    // A run that was killed while writing left its temporary file beside the target.
    platform::SiblingTempFile::RemoveStale(target);
}

OutputWriter::~OutputWriter() = default;

bool OutputWriter::TakesBands() const { return m_format == platform::ImageFormat::Jpeg; }

void OutputWriter::StartTemp()
{
    errno = 0;
    m_temp = std::make_unique<platform::SiblingTempFile>(m_target);
    if (!m_temp->ok())
        throw Failure(kExitOutputNotWritable,
                      m_target + ": cannot be written" +
                          (errno ? std::string(": ") + std::strerror(errno) : std::string()));
    BeginStage("writing");
}

void OutputWriter::WriteBands(const platform::BandSource& rows)
{
    StartTemp();
    platform::WriteOptions options;
    options.jpegQuality = m_quality;
    // Bands of the panorama are encoded on all cores at once.
    Finish(platform::WriteJpegBands(m_temp->path(), rows, options, 0, [&](int done) {
        ReportPercent(unsigned(int64_t(done) * 100 / std::max(1, rows.Height())));
        return !CancelRequested();
    }));
}

void OutputWriter::Write(const std::string& resultBmp)
{
    platform::WriteOptions options;
    options.jpegQuality = m_quality;
    options.tiffLzw = true;
    platform::ImageStatus written;
    if (m_format == platform::ImageFormat::Bmp) {
        StartTemp();
        platform::ImageFile panorama;
        if (platform::ImageStatus read = platform::ReadImageFile(resultBmp, panorama); !read.ok()) {
            m_temp->discard();
            throw Failure(read.code == platform::ImageCode::NoMemory ? kExitOutOfMemory : kExitStitchFailed,
                          "the engine's panorama " + read.reason);
        }
        if (!CancelRequested())
            written = platform::WriteImageFile(m_temp->path(), m_format, panorama.pixels, options);
        Finish(written);
        return;
    }
    // The panorama goes to the encoder a band of rows at a time, never whole.
    platform::BmpFileRows rows;
    std::string reason;
    if (!rows.Open(resultBmp, reason))
        throw Failure(kExitStitchFailed, "the engine's panorama " + reason);
    if (m_format == platform::ImageFormat::Jpeg) {
        WriteBands(rows);
        return;
    }
    StartTemp();
    CancellableRows cancellable(rows);
    Finish(platform::WriteTiffRows(m_temp->path(), cancellable, options));
}

void OutputWriter::Finish(const platform::ImageStatus& written)
{
    EndStage();
    // A stop asked for at any time before the rename keeps the old output.
    if (CancelRequested()) {
        m_temp->discard();
        throw Failure(kExitCancelled, "cancelled");
    }
    if (!written.ok()) {
        m_temp->discard();
        if (written.code == platform::ImageCode::NoMemory)
            throw Failure(kExitOutOfMemory, m_target + ": not enough memory: " + written.reason);
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written: " + written.reason +
                                                  (written.systemError ? std::string(" (") + std::strerror(written.systemError) + ")" : std::string()));
    }
    if (!m_temp->commit()) {
        m_temp->discard();
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written: " + std::strerror(errno));
    }
    m_saved = true;
}

}  // namespace qlstitch
