#include "ihlComponentBundle.h"

#include <filesystem>
#include <memory>

#include "bundle/Bundle.h"
#include "ihlFolderTrust.h"

namespace ihl {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<platform::Bundle> gComponentBundle;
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
    auto bundle = std::make_unique<platform::Bundle>();
    if (!IsTrustedFolder(folder) || platform::Bundle::OpenAtPath(path, *bundle) != 0 ||
        !IsTrustedBundle(bundle->Info(), folder))
        return;
    gFactory = bundle->GetFunction("CreateObject");
    gComponentBundle = std::move(bundle);
}

void CloseComponentBundle()
{
    gFactory = nullptr;
    gComponentBundle.reset();
}

void* ComponentBundleFactory()
{
    return gFactory;
}

}  // namespace ihl
