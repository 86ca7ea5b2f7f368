#include "PhotoPreparer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "CropPlan.h"
#include "EngineFiles.h"
#include "ExitStatus.h"
#include "GlobalMemory.h"
#include "Progress.h"
#include "ReducedCopy.h"

namespace qlstitch {

namespace {

struct Slot {
    std::exception_ptr unreadable;
    std::exception_ptr unprepared;
};

// The photo's full-size BMP file and its reduced copy at the preview size; the photo
// keeps its size but not its pixels.
void Prepare(Photo& photo, int box, const std::string& file, unsigned long* reduced)
{
    if (!stitchkit::WriteEngineBmp(photo.image, file))
        throw Failure(kExitStitchFailed, "cannot write the temporary file " + file);
    tagSIZE size = stitchkit::PreviewSize(photo.image.width, photo.image.height, box);
    *reduced = stitchkit::ReduceToDib(photo.image, size.cx, size.cy);
    photo.image.bgr = std::vector<uint8_t>();
    if (!*reduced)
        throw Failure(kExitOutOfMemory, "not enough memory for " + photo.path);
}

}  // namespace

PreparedPhotos::~PreparedPhotos()
{
    for (unsigned long dib : dibs)
        if (dib)
            GlobalFree(dib);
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
    std::vector<Slot> slots(count);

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
            try {
                if (CancelRequested())
                    throw Failure(kExitCancelled, "cancelled");
                prepared.photos[i] = ReadPhoto(paths[i]);
            } catch (...) {
                slot.unreadable = std::current_exception();
                for (size_t known = firstFailed; i < known;)
                    if (firstFailed.compare_exchange_weak(known, i))
                        break;
                continue;
            }
            try {
                prepared.files[i] = temp.File("QLT" + std::to_string(i) + ".DIB");
                Prepare(prepared.photos[i], previewSize, prepared.files[i], &prepared.dibs[i]);
            } catch (...) {
                slot.unprepared = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(progress);
            ReportPercent(unsigned(100 * ++done / count));
        }
    };

    BeginStage("reading");
    const size_t wanted =
        threads > 0 ? size_t(threads) : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    // A thread that cannot be started leaves its photos to the others.
    try {
        for (size_t t = 1; t < std::min(count, wanted); ++t)
            pool.emplace_back(work);
    } catch (...) {
    }
    work();
    for (std::thread& t : pool)
        t.join();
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
