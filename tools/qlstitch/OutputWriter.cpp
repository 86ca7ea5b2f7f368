#include "OutputWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "FinalImageWriter.h"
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

// What the system said of a failed write, between `before` and `after`; nothing when it said nothing.
std::string SystemReason(const platform::ImageStatus& status, const char* before, const char* after = "")
{
    return status.systemError ? before + std::string(std::strerror(status.systemError)) + after : std::string();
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

void OutputWriter::WriteBands(const platform::BandSource& rows)
{
    platform::WriteOptions options;
    options.jpegQuality = m_quality;
    Put([&](const std::string& path) {
        // Bands of the panorama are encoded on all cores at once.
        return platform::WriteJpegBands(path, rows, options, 0, [&](int done) {
            ReportPercent(unsigned(int64_t(done) * 100 / std::max(1, rows.Height())));
            return !CancelRequested();
        });
    });
}

void OutputWriter::Write(const std::string& resultBmp)
{
    platform::WriteOptions options;
    options.jpegQuality = m_quality;
    options.tiffLzw = true;
    if (m_format == platform::ImageFormat::Bmp) {
        Put([&](const std::string& path) {
            platform::ImageFile panorama;
            if (platform::ImageStatus read = platform::ReadImageFile(resultBmp, panorama); !read.ok())
                throw Failure(read.code == platform::ImageCode::NoMemory ? kExitOutOfMemory : kExitStitchFailed,
                              "the engine's panorama " + read.reason);
            if (CancelRequested())
                return platform::ImageStatus::Fail(platform::ImageCode::Cancelled, "cancelled");
            return platform::WriteImageFile(path, m_format, panorama.pixels, options);
        });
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
    Put([&](const std::string& path) {
        CancellableRows cancellable(rows);
        return platform::WriteTiffRows(path, cancellable, options);
    });
}

void OutputWriter::Put(const Encoder& encode)
{
    save::FinalImageWrite write;
    write.destination = m_target;
    write.encode = [&](const std::string& path) {
        BeginStage("writing");
        platform::ImageStatus written = encode(path);
        EndStage();
        return written;
    };
    // A stop asked for at any time before the rename keeps the old output.
    write.proceed = [] { return !CancelRequested(); };
    const save::WriteResult result = save::WriteFinalImage(write);
    const platform::ImageStatus& status = result.status;
    switch (result.step) {
    case save::WriteStep::Saved: m_saved = true; return;
    case save::WriteStep::NoTemporaryFile:
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written" + SystemReason(status, ": "));
    case save::WriteStep::Encoding:
        if (CancelRequested())
            break;
        if (status.code == platform::ImageCode::NoMemory)
            throw Failure(kExitOutOfMemory, m_target + ": not enough memory: " + status.reason);
        throw Failure(kExitOutputNotWritable,
                      m_target + ": cannot be written: " + status.reason + SystemReason(status, " (", ")"));
    case save::WriteStep::Codes:  // no codes are asked for
    case save::WriteStep::PuttingInPlace:
        throw Failure(kExitOutputNotWritable, m_target + ": cannot be written: " + std::strerror(status.systemError));
    case save::WriteStep::Stopped: break;
    }
    throw Failure(kExitCancelled, "cancelled");
}

}  // namespace qlstitch
