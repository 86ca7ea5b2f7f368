/*
 * Finds bundle folders on disk or among the objects already loaded in the process, and opens their
 * code on demand. Every way of opening goes through ReadBundleInfo, which turns an Info file into
 * a BundleInfo; opening by name and by address both end in OpenAtPath. Opening from a folder fills
 * in only the description, and Load, called directly or through GetFunction, brings in the code
 * later. A failed open leaves the caller's Bundle as it was.
 */
#include "bundle/Bundle.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBundleSuffix = ".bundle";
// An Info file is a few short lines; anything larger is not one.
constexpr std::uintmax_t kLongestInfo = 16 * 1024;

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string trimmed(std::string text)
{
    // getline leaves the '\r' of a CRLF line in place, so it is stripped here along with the
    // blanks.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

void closeCode(void* handle)
{
    if (handle != nullptr)
        dlclose(handle);
}

struct LoadedObjectSearch {
    std::string identifier;
    std::string path;
};

// Called for every shared object of the process; stops at the first one that is the
// executable of a bundle with the wanted identifier.
int matchLoadedObject(dl_phdr_info* object, size_t, void* data)
{
    auto* search = static_cast<LoadedObjectSearch*>(data);
    // The main program is listed with an empty name, and it has no bundle folder to look in.
    if (object->dlpi_name == nullptr || object->dlpi_name[0] == '\0')
        return 0;
    const fs::path file(object->dlpi_name);
    const std::string folder = file.parent_path().string();
    if (!endsWith(folder, kBundleSuffix))
        return 0;
    // The suffix test above keeps ordinary libraries from costing a file read. The file name must
    // match too, since a bundle folder may hold other shared objects than its executable.
    BundleInfo info;
    if (!ReadBundleInfo(folder, info) || info.identifier != search->identifier ||
        info.executable != file.filename().string())
        return 0;
    search->path = file.string();
    return 1;
}

}  // namespace

bool ReadBundleInfo(const std::string& bundleFolder, BundleInfo& info)
{
    const fs::path infoFile = fs::path(bundleFolder) / "Info";
    std::error_code error;
    // file_size answers the largest possible value when it fails, so the length test also turns
    // away a file whose size cannot be read.
    if (!fs::is_regular_file(infoFile, error) || fs::file_size(infoFile, error) > kLongestInfo || error)
        return false;
    std::ifstream in(infoFile);
    if (!in)
        return false;
    // Filled apart from info, so that a rejected file leaves the caller's value untouched.
    BundleInfo read;
    read.folder = bundleFolder;
    std::string line;
    while (std::getline(in, line)) {
        // The line splits at its first '=', so "executable=a=b.so" gives the value "a=b.so". Lines
        // without '=' and unknown keys are skipped, and a repeated key keeps its last value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "identifier")
            read.identifier = value;
        else if (key == "executable")
            read.executable = value;
    }
    // The executable comes from a file anybody could have written: it must stay inside the bundle.
    if (read.identifier.empty() || !isPlainName(read.executable))
        return false;
    info = read;
    return true;
}

std::vector<BundleInfo> ListBundles(const std::string& folder)
{
    std::vector<BundleInfo> bundles;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; it gives an empty
    // list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!endsWith(name, kBundleSuffix) || !it->is_directory(error))
            continue;
        BundleInfo info;
        if (ReadBundleInfo(it->path().string(), info))
            bundles.push_back(info);
    }
    // Directory iteration has no defined order. Sorting makes the result repeatable, and with it
    // the bundle OpenByIdentifier picks when two share an identifier: the first by folder path.
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleInfo& a, const BundleInfo& b) { return a.folder < b.folder; });
    return bundles;
}

int Bundle::OpenByIdentifier(const std::string& folder, const std::string& identifier, Bundle& out)
{
    for (const BundleInfo& info : ListBundles(folder)) {
        if (info.identifier == identifier) {
            // Starting from a fresh Bundle drops the code handle and error text of whatever out
            // held before.
            out = Bundle();
            out.m_info = info;
            return 0;
        }
    }
    return kBundleMissing;
}

int Bundle::OpenByName(const std::string& folder, const std::string& name, Bundle& out)
{
    // Refusing '/' and ".." keeps the joined path directly inside folder.
    if (!isPlainName(name))
        return kBundleMissing;
    return OpenAtPath(folder + "/" + name + kBundleSuffix, out);
}

int Bundle::OpenAtPath(const std::string& bundleFolder, Bundle& out)
{
    BundleInfo info;
    if (bundleFolder.empty() || !ReadBundleInfo(bundleFolder, info))
        return kBundleMissing;
    out = Bundle();
    out.m_info = info;
    return 0;
}

int Bundle::FindLoaded(const std::string& identifier, Bundle& out)
{
    LoadedObjectSearch search{identifier, {}};
    // dl_iterate_phdr passes on the callback's last return value, so 0 means that no object
    // matched.
    if (identifier.empty() || dl_iterate_phdr(matchLoadedObject, &search) == 0)
        return kBundleMissing;
    // RTLD_NOLOAD hands out a reference to the loaded code and never loads anything.
    void* handle = dlopen(search.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE);
    if (handle == nullptr)
        return kBundleMissing;
    out = Bundle();
    ReadBundleInfo(fs::path(search.path).parent_path().string(), out.m_info);
    // Copies of a Bundle share this handle, and closeCode runs once, when the last of them lets
    // go.
    out.m_code = std::shared_ptr<void>(handle, closeCode);
    return 0;
}

int Bundle::OwnBundle(const void* address, Bundle& out)
{
    // An address that belongs to no known object gives an empty folder, which OpenAtPath turns
    // into kBundleMissing.
    return OpenAtPath(FolderOfCode(address), out);
}

int Bundle::Load()
{
    if (m_code != nullptr)
        return 0;
    if (!IsOpen())
        return kBundleMissing;
    const std::string path = m_info.folder + "/" + m_info.executable;
    // RTLD_NOW resolves every function reference here, so an unresolved one fails the load with a
    // message instead of ending the process at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : "cannot load " + path;
        return kBundleMissing;
    }
    m_code = std::shared_ptr<void>(handle, closeCode);
    return 0;
}

void* Bundle::GetFunction(const char* name)
{
    if (name == nullptr || name[0] == '\0' || Load() != 0)
        return nullptr;
    // Clears any older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* function = dlsym(m_code.get(), name);
    if (function == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : std::string("no function ") + name;
    }
    return function;
}

void Bundle::Release()
{
    // With the description gone too, a later Load answers kBundleMissing until the Bundle is
    // opened again. m_error keeps its text.
    m_code.reset();
    m_info = BundleInfo();
}

std::string FolderOfCode(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // The loader may report a relative path or one through links; canonical gives the real
    // absolute path.
    const fs::path file = fs::canonical(info.dli_fname, error);
    return error ? std::string() : file.parent_path().string();
}

std::string ApplicationFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is kept back for the one written below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = '\0';
    // Two steps up: /opt/app/bin/tool gives /opt/app/bin, then /opt/app.
    return fs::path(path).parent_path().parent_path().string();
}

std::string ApplicationPlugInsFolder()
{
    const std::string application = ApplicationFolder();
    return application.empty() ? std::string() : application + "/PlugIns";
}

}  // namespace platform
