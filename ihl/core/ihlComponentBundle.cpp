/*
 * Finds one plug-in bundle beside the application, loads it after checks on its folder and its
 * information, and keeps its factory function for later callers. The module object and the factory
 * pointer are shared by the whole process without a lock, and the pointer is useful only while the
 * module is held.
 */
#include "ihlComponentBundle.h"

#include <filesystem>
#include <memory>

#include "CipModuleAccess.h"
#include "bundle/Bundle.h"
#include "ihlFolderTrust.h"

namespace ihl {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<CipModuleAccess> gComponentBundle;
void* gFactory = nullptr;

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string ComponentBundlePath(const std::string& plugInsFolder)
{
    if (plugInsFolder.empty())
        return {};
    std::string folder = plugInsFolder;
    // Trailing slashes would defeat the suffix test; a lone "/" is kept. "/A/Resources/PlugIns/"
    // becomes "/A/PlugIns".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (endsWith(folder, "Resources/PlugIns"))
        folder = fs::path(folder).parent_path().parent_path().string() + "/PlugIns";
    return folder + "/baseprobe.bundle";
}

void OpenComponentBundle()
{
    CloseComponentBundle();
    const std::string path = ComponentBundlePath(platform::ApplicationPlugInsFolder());
    if (path.empty())
        return;
    const std::string folder = fs::path(path).parent_path().string();
    platform::BundleInfo info;
    // Loading runs the bundle's code, so the checks come first.
    if (!IsTrustedFolder(folder) || !platform::ReadBundleInfo(path, info) || !IsTrustedBundle(info, folder))
        return;
    // The module access loads the bundle as it is made and reports a failure by throwing.
    try {
        gComponentBundle = std::make_unique<CipModuleAccess>(CipUnicodeString(path.c_str()));
        gFactory = gComponentBundle->GetFunction(CipUnicodeString("CreateObject"));
    } catch (...) {
        // A factory that cannot be found also lets the module go again.
        gComponentBundle.reset();
        gFactory = nullptr;
    }
}

void CloseComponentBundle()
{
    // The pointer leads into the module, so it is cleared before the module goes.
    gFactory = nullptr;
    gComponentBundle.reset();
}

void* ComponentBundleFactory()
{
    return gFactory;
}

}  // namespace ihl
