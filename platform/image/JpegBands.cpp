#include "image/JpegBands.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "bytes/qlJpegSegments.h"
#include "image/JpegFormat.h"
#include "image/JpegLibParts.h"
#include "threads/LinePool.h"

namespace platform {

namespace {

// The block rows of the encoder's defaults: 2 x 2 chroma subsampling makes blocks of
// 16 x 16 pixels.
constexpr int kBlockSize = 16;
// A restart interval is counted in blocks, in 16 bits.
constexpr int kMostBlocksPerInterval = 65535;
constexpr uint8_t kMarker = 0xFF, kRestart0 = 0xD0, kStartOfScan = 0xDA, kEndOfImage = 0xD9;

// libjpeg's output into a growing vector; what it has written so far can be taken at
// any time, not only at the end.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* out;
    uint8_t buffer[size_t(64) << 10];

    static void Init(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<VectorDestination*>(info->dest);
        self->manager.next_output_byte = self->buffer;
        self->manager.free_in_buffer = sizeof self->buffer;
    }
    static boolean Empty(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<VectorDestination*>(info->dest);
        self->out->insert(self->out->end(), self->buffer, self->buffer + sizeof self->buffer);
        Init(info);
        return TRUE;
    }
    static void Term(j_compress_ptr info)
    {
        reinterpret_cast<VectorDestination*>(info->dest)->TakeWritten();
    }
    void TakeWritten()
    {
        out->insert(out->end(), buffer, buffer + (sizeof buffer - manager.free_in_buffer));
        manager.next_output_byte = buffer;
        manager.free_in_buffer = sizeof buffer;
    }
    void Attach(jpeg_compress_struct& info, std::vector<uint8_t>& to)
    {
        out = &to;
        manager.init_destination = Init;
        manager.empty_output_buffer = Empty;
        manager.term_destination = Term;
        info.dest = &manager;
    }
};

// Where the entropy-coded data begin: just past the start-of-scan segment, found by
// walking the segments from the start of the stream; 0 when the stream has none.
size_t ScanDataStart(const std::vector<uint8_t>& stream)
{
    if (stream.size() < 4 || stream[0] != kMarker || stream[1] != 0xD8)
        return 0;
    size_t at = 2;
    for (;;) {
        qlJpegSegment segment;
        const qlJpegSegmentRead read = qlReadJpegSegment(stream.data(), stream.size(), at, &segment);
        if (read == qlJpegSegmentRead::kNoMarker || read == qlJpegSegmentRead::kNoLength)
            return 0;
        if (segment.marker == kStartOfScan)
            return read == qlJpegSegmentRead::kSegment ? segment.next : 0;
        if (read == qlJpegSegmentRead::kTruncated)
            return 0;
        at = segment.next;
    }
}

// The header of the whole picture as the library writes it, up to and including the
// start of scan, with the restart interval: the library writes the frame and scan
// headers when it is handed the first row, and no coded data until a row of blocks is
// complete.
bool WholeHeader(const BandSource& rows, const WriteOptions& options, int interval,
                 std::vector<uint8_t>& header)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    VectorDestination destination;
    std::vector<uint8_t> blank(size_t(rows.Width()) * 3);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.Attach(info, header);
    SetJpegEncoderDefaults(info, rows.Width(), rows.Height(), options.jpegQuality);
    info.restart_interval = unsigned(interval);
    jpeg_start_compress(&info, TRUE);
    for (const JpegSegment& segment : options.jpegSegments)
        jpeg_write_marker(&info, segment.marker, segment.payload.data(),
                          unsigned(segment.payload.size()));
    JSAMPROW row = blank.data();
    jpeg_write_scanlines(&info, &row, 1);
    destination.TakeWritten();
    jpeg_destroy_compress(&info);
    return ScanDataStart(header) == header.size();
}

// A band's room, handed from band to band among the threads: fresh pages for every band
// would cost more than encoding it.
struct BandRoom {
    std::vector<uint8_t> buffer;
    std::vector<const uint8_t*> pointers;
};

// One band as a picture of its own; its coded data, without headers and end marker,
// into `data`. The band's rows end on a block row unless it is the last band, so its
// blocks are those of the whole picture, and a band starts where a restart starts:
// with the DC predictions at zero.
bool EncodeBand(const BandSource& rows, const WriteOptions& options, int first, int count,
                BandRoom& room, std::vector<uint8_t>& data)
{
    std::vector<const uint8_t*>& pointers = room.pointers;
    if (!rows.ReadBand(first, count, room.buffer, pointers) || pointers.size() != size_t(count))
        return false;
    jpeg_compress_struct info;
    JpegErrors errors;
    InitJpegErrors(errors, info.err);
    VectorDestination destination;
    std::vector<uint8_t>& stream = data;
    stream.clear();
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.Attach(info, stream);
    SetJpegEncoderDefaults(info, rows.Width(), count, options.jpegQuality);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pointers[info.next_scanline]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const size_t start = ScanDataStart(stream);
    if (start == 0 || stream.size() < start + 2 || stream[stream.size() - 2] != kMarker ||
        stream.back() != kEndOfImage)
        return false;
    stream.pop_back();
    stream.pop_back();
    stream.erase(stream.begin(), stream.begin() + std::ptrdiff_t(start));
    return true;
}

// The rows of a band source one at a time, for a picture of a single band.
class BandRows : public RowSource {
public:
    explicit BandRows(const BandSource& bands) : m_bands(bands) {}
    int Width() const override { return m_bands.Width(); }
    int Height() const override { return m_bands.Height(); }
    const uint8_t* Row(int y) override
    {
        if (m_rows.empty() && !m_bands.ReadBand(0, Height(), m_buffer, m_rows))
            return nullptr;
        return size_t(y) < m_rows.size() ? m_rows[size_t(y)] : nullptr;
    }

private:
    const BandSource& m_bands;
    std::vector<uint8_t> m_buffer;
    std::vector<const uint8_t*> m_rows;
};

// The bands' coded data, each handed to `write` in order as soon as it and those before
// it are done, by whichever thread finished the band the file waits for, one band at a
// time. The bands are dealt out in order on the shared line threads, which stay a few
// bands ahead of the file, so memory stays a few bands' worth; the rooms and coded data
// of written bands serve later ones, since fresh pages cost more than encoding.
bool EncodeInOrder(const BandSource& rows, const WriteOptions& options, int threads,
                   int bandRows, const std::function<bool(const std::vector<uint8_t>&, int)>& write)
{
    const int height = rows.Height();
    const int bands = (height + bandRows - 1) / bandRows;
    const int workers = std::max(1, std::min(threads, bands));
    const int ahead = 2 * workers;

    struct Slot {
        std::vector<uint8_t> data;
        bool done = false;
        bool ok = false;
    };
    std::vector<Slot> slots(static_cast<size_t>(bands));
    std::vector<BandRoom> rooms;
    std::vector<std::vector<uint8_t>> spare;
    std::mutex mutex;
    std::condition_variable changed;
    int written = 0;
    bool writing = false, failed = false;

    const auto encode = [&](int band) {
        BandRoom room;
        std::vector<uint8_t> data;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Every band before this one is already taken, so the file never waits on
            // a thread that waits here.
            changed.wait(lock, [&] { return failed || band < written + ahead; });
            if (failed)
                return;
            if (!rooms.empty()) {
                room = std::move(rooms.back());
                rooms.pop_back();
            }
            if (!spare.empty()) {
                data = std::move(spare.back());
                spare.pop_back();
            }
        }
        const int first = band * bandRows;
        const bool ok = EncodeBand(rows, options, first, std::min(bandRows, height - first), room, data);
        std::unique_lock<std::mutex> lock(mutex);
        rooms.push_back(std::move(room));
        Slot& slot = slots[size_t(band)];
        slot.data = std::move(data);
        slot.ok = ok;
        slot.done = true;
        if (writing)
            return;  // the thread writing now takes this band in its turn
        writing = true;
        while (!failed && written < bands && slots[size_t(written)].done) {
            Slot& next = slots[size_t(written)];
            std::vector<uint8_t> out;
            out.swap(next.data);
            const bool good = next.ok;
            const int at = written;
            lock.unlock();
            const bool wrote = good && write(out, at);
            lock.lock();
            spare.push_back(std::move(out));
            failed = !wrote;
            ++written;
            changed.notify_all();
        }
        writing = false;
    };
    LinePool::Shared().Draw(encode, 0, bands, workers - 1);
    return !failed && written == bands;
}

int ThreadsFor(int threads)
{
    return threads > 0 ? threads : LinePool::ThreadCount();
}

// The whole stream through `write`: the header with its restart interval, each band's
// data with a restart marker between bands, and the end marker.
ImageStatus EncodeBands(const BandSource& rows, const WriteOptions& options, int threads,
                        const JpegBandProgress& progress,
                        const std::function<bool(const uint8_t*, size_t)>& write)
{
    // Bands are written on whichever thread finished the band the file waits for, and
    // errno is that thread's: the reason a write failed is kept where it happened.
    int writeError = 0;
    auto emit = [&](const uint8_t* bytes, size_t size) {
        errno = 0;
        const bool written = write(bytes, size);
        if (!written)
            writeError = errno;
        return written;
    };
    const int bandRows = JpegBandRows(rows.Width(), rows.Height());
    const int interval = (rows.Width() + kBlockSize - 1) / kBlockSize * (bandRows / kBlockSize);
    std::vector<uint8_t> header;
    if (!WholeHeader(rows, options, interval, header))
        return ImageStatus::Fail(ImageCode::WriteFailed, "the JPEG header could not be made");
    if (!emit(header.data(), header.size()))
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely", writeError);
    bool emitted = true;
    const bool encoded = EncodeInOrder(rows, options, ThreadsFor(threads), bandRows,
                                       [&](const std::vector<uint8_t>& data, int band) {
        if (band > 0) {
            const uint8_t restart[2] = {kMarker, uint8_t(kRestart0 + (band - 1) % 8)};
            emitted = emit(restart, 2);
        }
        emitted = emitted && emit(data.data(), data.size());
        return emitted && (!progress || progress(std::min(rows.Height(), (band + 1) * bandRows)));
    });
    const uint8_t end[2] = {kMarker, kEndOfImage};
    if (encoded && emitted)
        emitted = emit(end, 2);
    if (!emitted)
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely", writeError);
    if (!encoded)
        return ImageStatus::Fail(ImageCode::WriteFailed, "a row of the picture could not be had");
    return ImageStatus::Ok();
}

}  // namespace

bool RgbImageBands::ReadBand(int first, int count, std::vector<uint8_t>&,
                             std::vector<const uint8_t*>& rows) const
{
    if (first < 0 || count < 0 || first + count > m_image.height)
        return false;
    rows.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = m_image.row(first + i);
    return true;
}

bool BottomUpBands::ReadBand(int first, int count, std::vector<uint8_t>&,
                             std::vector<const uint8_t*>& rows) const
{
    if (first < 0 || count < 0 || first + count > m_height)
        return false;
    rows.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = m_bits + size_t(m_height - 1 - (first + i)) * m_stride;
    return true;
}

int JpegBandRows(int width, int height)
{
    const int blocksAcross = std::max(1, (width + kBlockSize - 1) / kBlockSize);
    const size_t blockRowBytes = size_t(std::max(1, width)) * 3 * kBlockSize;
    const size_t share = size_t(std::max(1, width)) * 3 * size_t(std::max(1, height)) / kJpegBands;
    const size_t bandBytes = std::clamp(share, kJpegLeastBandBytes, kJpegBandBytes);
    const int wanted = int(std::max<size_t>(1, bandBytes / blockRowBytes));
    const int allowed = std::max(1, kMostBlocksPerInterval / blocksAcross);
    return std::min(wanted, allowed) * kBlockSize;
}

ImageStatus WriteJpegBands(const std::string& path, const BandSource& rows,
                           const WriteOptions& options, int threads,
                           const JpegBandProgress& progress)
{
    if (ImageStatus checked = CheckJpegWritable(rows.Width(), rows.Height(), options); !checked.ok())
        return checked;
    if (rows.Height() <= JpegBandRows(rows.Width(), rows.Height())) {
        BandRows single(rows);
        return WriteJpegRows(path, single, options);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be created");
    errno = 0;
    ImageStatus status = EncodeBands(rows, options, threads, progress, [&](const uint8_t* bytes, size_t size) {
        return std::fwrite(bytes, 1, size, file) == size;
    });
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int error = errno;
    if (std::fclose(file) != 0 || (!flushed && status.ok()))
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely",
                                 error ? error : errno);
    return status;
}

}  // namespace platform
