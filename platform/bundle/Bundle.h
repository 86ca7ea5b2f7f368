// Loadable bundles: folders <name>.bundle holding <name>.so, a text file Info
// (identifier=..., executable=...) and Resources/. Bundles are found by identifier (the Info files
// of a folder are read; only the wanted bundle's code is loaded), by file name, by path, or among
// the bundles already loaded; functions are looked up by name. Code is loaded locally
// (RTLD_LOCAL) and never unloaded, so a function pointer stays valid for the life of the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The status every library reports for a missing bundle or function.
constexpr int kBundleMissing = 10;

struct BundleInfo {
    std::string folder;      // the <name>.bundle folder
    std::string identifier;  // e.g. com.orvan.parselib
    std::string executable;  // a plain file name inside the folder
};

// Reads <bundleFolder>/Info; false when it is missing, malformed, or names an executable that is
// not a plain file name inside the bundle.
bool ReadBundleInfo(const std::string& bundleFolder, BundleInfo& info);

// The bundles of a folder in name order, read from their Info files without loading any code.
std::vector<BundleInfo> ListBundles(const std::string& folder);

class Bundle {
public:
    Bundle() = default;

    // 0, or kBundleMissing when no bundle of the folder has that identifier.
    static int OpenByIdentifier(const std::string& folder, const std::string& identifier, Bundle& out);
    // <folder>/<name>.bundle; the name must be a plain name.
    static int OpenByName(const std::string& folder, const std::string& name, Bundle& out);
    // A bundle folder given by its path.
    static int OpenAtPath(const std::string& bundleFolder, Bundle& out);
    // Among the bundles whose code is already loaded in the process; loads nothing new.
    static int FindLoaded(const std::string& identifier, Bundle& out);
    // The bundle whose code holds the address (a function or object of the caller's own).
    static int OwnBundle(const void* address, Bundle& out);

    bool IsOpen() const { return !m_info.folder.empty(); }
    bool IsLoaded() const { return m_code != nullptr; }
    const BundleInfo& Info() const { return m_info; }
    std::string ResourcesFolder() const { return m_info.folder + "/Resources"; }
    const std::string& LastError() const { return m_error; }

    // Loads the code when it is not loaded yet; 0 or kBundleMissing.
    int Load();
    // The function of that name, loading the code first; null when the bundle or name is missing.
    void* GetFunction(const char* name);
    // Forgets this reference; the code itself stays loaded.
    void Release();

private:
    BundleInfo m_info;
    std::shared_ptr<void> m_code;
    std::string m_error;
};

// The folder of the shared object that holds the address (dladdr); empty when unknown.
std::string FolderOfCode(const void* address);
// The application's own bundle: the folder above bin/ of the running program.
std::string ApplicationFolder();
// Its plug-ins folder, <application>/PlugIns.
std::string ApplicationPlugInsFolder();

}  // namespace platform
