#include "PhotoPreparer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "CropPlan.h"
#include "ExitStatus.h"
#include "Progress.h"
#include "dib/CDib.h"
#include "port/GlobalMemory.h"

namespace qlstitch {

namespace {

struct Slot {
    std::exception_ptr unreadable;
    std::exception_ptr unprepared;
};

// The photo's full-size BMP file and its reduced copy at the preview size.
void Prepare(Photo& photo, CDib& full, int box, const std::string& file, unsigned long* reduced)
{
    full.ComputeDIBbitsSize();
    if (!full.StoreDIB(CString(file)))
        throw Failure(kExitStitchFailed, "cannot write the temporary file " + file);
    tagSIZE size = PreviewSize(photo.image.width, photo.image.height, box);
    CDib small;
    bool made = small.Create(full, CSize(size.cx, size.cy));
    full.FreeDIB();
    if (!made)
        throw Failure(kExitOutOfMemory, "not enough memory for " + photo.path);
    *reduced = small.m_hDib;
    small.EmptyDIB();  // the handle belongs to the prepared photos now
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
    // started and the first failure in order is found without reading the rest.
    std::atomic<bool> failed{false};
    std::mutex progress;
    size_t done = 0;
    auto work = [&] {
        for (size_t i = next++; i < count && !failed; i = next++) {
            Slot& slot = slots[i];
            CDib full;
            try {
                if (CancelRequested())
                    throw Failure(kExitCancelled, "cancelled");
                prepared.photos[i] = ReadPhoto(paths[i], &full);
            } catch (...) {
                slot.unreadable = std::current_exception();
                failed = true;
                continue;
            }
            try {
                prepared.files[i] = temp.File("QLT" + std::to_string(i) + ".DIB");
                Prepare(prepared.photos[i], full, previewSize, prepared.files[i],
                        &prepared.dibs[i]);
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
