/*
 * Copies one module bundle into a temporary folder of its own, opens the copy there, has its
 * create read a file held in memory, and removes the folder before the outcome is returned.
 */
#include "support/LonelyModule.h"

#include <filesystem>

#include "bundle/Bundle.h"
#include "support/ModuleExports.h"
#include "support/RawFixtures.h"
#include "temp/qlTempFiles.h"

namespace rawtest {

LonelyCreation CreateWithoutParseLibrary(const std::string& bundle, const std::string& family,
                                         const qltest::Bytes& file)
{
    namespace fs = std::filesystem;
    LonelyCreation result;
    const fs::path folder = fs::path(ql::privateTempFolder()) / ("lonely-" + bundle);
    fs::create_directories(folder);
    const fs::path copy = folder / (bundle + ".bundle");
    fs::copy(fs::path(PANOQUILT_PLUGINS_DIR) / (bundle + ".bundle"), copy,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
        // The inner block ends the bundle object's lifetime before remove_all deletes the copy it
        // was opened from.
        platform::Bundle opened;
        ModuleExports e;
        if (platform::Bundle::OpenAtPath(copy.string(), opened) == 0 && e.bind(opened, family)) {
            result.bound = true;
            BytesStream s(file);
            qlcRawInfo* raw = nullptr;
            result.status = e.create(s.stream, &raw);
            // Kept apart from the status, since an object can come back with any answer; it is
            // disposed of whatever the status says.
            result.objectLeft = raw != nullptr;
            if (raw)
                e.dispose(raw);
        }
    }
    fs::remove_all(folder);
    return result;
}

}  // namespace rawtest
