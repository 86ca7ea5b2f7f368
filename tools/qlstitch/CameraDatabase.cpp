#include "CameraDatabase.h"

#include <memory>
#include <mutex>

#include <lensfun.h>

namespace qlstitch {

namespace {

struct DatabaseDeleter {
    void operator()(lfDatabase* db) const { lf_db_destroy(db); }
};

// Null when the database could not be read: every body is then unknown.
const lfDatabase* Database()
{
    static const std::unique_ptr<lfDatabase, DatabaseDeleter> db = [] {
        std::unique_ptr<lfDatabase, DatabaseDeleter> loaded(lf_db_new());
        if (loaded && !lf_db_load_directory(loaded.get(), LENSFUN_DATA_DIR))
            loaded.reset();
        return loaded;
    }();
    return db.get();
}

}  // namespace

double CropFactorOf(const std::string& make, const std::string& model)
{
    if (make.empty() || model.empty())
        return 0;
    const lfDatabase* db = Database();
    if (!db)
        return 0;
    // Photos are read on several threads; the library does not promise that its searches
    // may run side by side.
    static std::mutex searching;
    const std::lock_guard<std::mutex> lock(searching);
    // The database lists the best match first; the search itself only reads it.
    const lfCamera** cameras = lf_db_find_cameras(db, make.c_str(), model.c_str());
    double crop = 0;
    if (cameras && cameras[0] && cameras[0]->CropFactor > 0)
        crop = cameras[0]->CropFactor;
    lf_free(cameras);
    return crop;
}

}  // namespace qlstitch
