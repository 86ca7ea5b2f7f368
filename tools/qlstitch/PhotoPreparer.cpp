#include "PhotoPreparer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "CropPlan.h"
#include "EngineFiles.h"
#include "image/BandRowRoom.h"
#include "image/BmpFormat.h"
#include "image/JpegFormat.h"
#include "image/JpegRowsInBands.h"
#include "ExifFocal.h"
#include "ExitStatus.h"
#include "GlobalMemory.h"
#include "Progress.h"
#include "ReducedCopy.h"
#include "Rows.h"
#include "threads/LinePool.h"

namespace qlstitch {

namespace {

struct Slot {
    std::exception_ptr unreadable;
    std::exception_ptr unprepared;
};

[[noreturn]] void ThrowUnwritable(const std::string& file)
{
    throw Failure(kExitStitchFailed, "cannot write the temporary file " + file);
}

// The photo's full-size BMP file and its reduced copy at the preview size; the photo
// keeps its size but not its pixels.
void Prepare(Photo& photo, int box, const std::string& file, unsigned long* reduced)
{
    if (!stitchkit::WriteEngineBmp(photo.image, file))
        ThrowUnwritable(file);
    tagSIZE size = stitchkit::PreviewSize(photo.image.width, photo.image.height, box);
    *reduced = stitchkit::ReduceToDib(photo.image, size.cx, size.cy);
    photo.image.bgr = std::vector<uint8_t>();
    if (!*reduced)
        throw Failure(kExitOutOfMemory, "not enough memory for " + photo.path);
}

// An upright JPEG is the engine's input as it is: the engine decodes it again when it
// draws it, which costs less than writing its pixels to a file and reading them back.
// Here its rows only make the reduced copy, each reduced while the cache still holds it,
// through one row of room for each band the decoder may give it in. A picture of a size
// no BMP file can hold is not taken, so that it goes the way of the photos the engine
// gets as BMP files and fails there.
class ReducingSink : public platform::BandRowRoom {
public:
    ReducingSink(int box, int bands) : BandRowRoom(bands), m_box(box) {}
    bool refused() const { return m_refused; }

    // The reduced copy once the decoder is done; 0 without memory for it.
    unsigned long TakeReduced()
    {
        if (!m_reducer)
            return 0;
        Finish();
        const unsigned long reduced = m_reducer->Take();
        m_reducer.reset();
        return reduced;
    }

private:
    bool Begin(int width, int height) override
    {
        uint8_t head[platform::kBmpHeadBytes];
        m_refused = !platform::EncodeBmpHead(width, height, head).ok();
        if (m_refused)
            return false;
        const tagSIZE size = stitchkit::PreviewSize(width, height, m_box);
        m_reducer = std::make_unique<stitchkit::RowReducer>(width, height, size.cx, size.cy, BandRows());
        return true;
    }
    void Done(int band, int, const uint8_t* row) override { m_reducer->Add(band, row); }

    const int m_box;
    std::unique_ptr<stitchkit::RowReducer> m_reducer;
    bool m_refused = false;
};

}  // namespace

PreparedPhotos::~PreparedPhotos()
{
    for (unsigned long dib : dibs)
        if (dib)
            GlobalFree(dib);
}

std::vector<std::string> PreparedPhotos::MadeFiles() const
{
    std::vector<std::string> made;
    for (size_t i = 0; i < files.size(); ++i)
        if (m_made[i])
            made.push_back(files[i]);
    return made;
}

std::string PreparedPhotos::ChangedOriginal() const
{
    // Decoded through one row of room: only whether the whole picture is still there counts.
    class Measure : public RowSink {
    public:
        bool Start(int w, int h) override
        {
            width = w;
            height = h;
            row.resize(size_t(w) * 3);
            return true;
        }
        unsigned char* Row(int) override { return row.data(); }
        int width = 0, height = 0;
        std::vector<uint8_t> row;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (m_made[i])
            continue;
        Measure measure;
        platform::ImageFile facts;
        const bool whole = platform::ReadJpegRows(files[i], measure, facts).ok();
        if (!whole || measure.width != photos[i].image.width || measure.height != photos[i].image.height)
            return photos[i].path;
    }
    return "";
}

void PreparedPhotos::ThrowIfUnprepared() const
{
    if (m_unprepared)
        std::rethrow_exception(m_unprepared);
}

void PreparePhotos(const std::vector<std::string>& paths, int previewSize,
                   const TempFolder& temp, int threads, PreparedPhotos& prepared)
{
    const size_t count = paths.size();
    prepared.photos.assign(count, Photo{});
    prepared.files.resize(count);
    prepared.dibs.assign(count, 0);
    prepared.m_made.assign(count, false);
    std::vector<Slot> slots(count);

    // With fewer photos than threads, each photo is decoded in bands on the threads left
    // over, so that a few photos do not keep the other cores waiting.
    const size_t wanted = threads > 0 ? size_t(threads) : size_t(platform::LinePool::ThreadCount());
    const int bands = count > 0 && count < wanted ? int(wanted / count) : 1;

    std::atomic<size_t> next{0};
    // Photos are handed out in order, so every photo before an unreadable one has been
    // started and the first failure in order is found without reading the rest. Only the
    // photos after a failed one are skipped: one handed out before it is still read.
    std::atomic<size_t> firstFailed{count};
    std::mutex progress;
    size_t done = 0;
    auto work = [&] {
        for (size_t i = next++; i < count && i < firstFailed; i = next++) {
            Slot& slot = slots[i];
            ReducingSink sink(previewSize, bands);
            bool asIs = false;
            try {
                if (CancelRequested())
                    throw Failure(kExitCancelled, "cancelled");
                try {
                    prepared.photos[i] = ReadPhoto(paths[i], &sink, &asIs, bands);
                } catch (...) {
                    if (!sink.refused())
                        throw;
                    // Read into memory, and its BMP file's failure is reported as such
                    // when it is written from there.
                    prepared.photos[i] = ReadPhoto(paths[i]);
                }
            } catch (...) {
                slot.unreadable = std::current_exception();
                for (size_t known = firstFailed; i < known;)
                    if (firstFailed.compare_exchange_weak(known, i))
                        break;
                continue;
            }
            try {
                if (asIs) {
                    prepared.files[i] = paths[i];
                    prepared.dibs[i] = sink.TakeReduced();
                    if (!prepared.dibs[i])
                        throw Failure(kExitOutOfMemory, "not enough memory for " + prepared.photos[i].path);
                } else {
                    prepared.files[i] = temp.File("QLT" + std::to_string(i) + ".DIB");
                    prepared.m_made[i] = true;
                    Prepare(prepared.photos[i], previewSize, prepared.files[i], &prepared.dibs[i]);
                }
            } catch (...) {
                slot.unprepared = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(progress);
            ReportPercent(unsigned(100 * ++done / count));
        }
    };

    BeginStage("reading");
    // The lens database is read beside the decoders, from the first photo's make: the
    // photos' Exif facts are taken after their decodes, and most often all share the make.
    std::jthread database;
    if (count > 0) {
        try {
            database = std::jthread([path = paths[0]] { LoadCameraDatabaseFor(path); });
        } catch (...) {
        }
    }
    // The readers are the engine's line threads, which the stitch then goes on with: a
    // thread started costs about as much as reading a small photo. Each reader takes
    // photos until none is left.
    const int readers = int(std::max<size_t>(1, std::min(count, wanted)));
    // The pool is grown for the bands too: the readers draw their photos' bands on its
    // threads that no reader took.
    platform::LinePool::Shared().Draw([&](int) { work(); }, 0, readers, readers * bands - 1);
    if (database.joinable())
        database.join();
    EndStage();

    for (const Slot& slot : slots)
        if (slot.unreadable)
            std::rethrow_exception(slot.unreadable);
    if (CancelRequested())
        throw Failure(kExitCancelled, "cancelled");
    for (const Slot& slot : slots)
        if (slot.unprepared && !prepared.m_unprepared)
            prepared.m_unprepared = slot.unprepared;
}

}  // namespace qlstitch
