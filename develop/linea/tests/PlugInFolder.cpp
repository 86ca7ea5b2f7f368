/*
 * Builds a separate plug-ins folder for a test and loads devlibA from the copy inside it. Bundles
 * are copied first, then the file modes are settled, and only then is the library loaded; Init
 * runs its start-up function afterwards. Module opens a bundle of the same folder and wraps the
 * recording functions of its double, so a test can ask what the library passed on.
 */
#include "PlugInFolder.h"

#include <atomic>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "InstalledModes.h"

#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

namespace devtest {

namespace {

namespace fs = std::filesystem;

// A double takes precedence over the built bundle of the same name. If neither exists, the built
// path is returned and the copy that follows throws.
std::string SourceOf(const std::string& bundle)
{
    const std::string built = std::string(DEVLIBA_PLUGINS_DIR) + "/" + bundle + ".bundle";
    const std::string dbl = std::string(DEVLIBA_DOUBLES_DIR) + "/" + bundle + ".bundle";
    return fs::exists(dbl) ? dbl : built;
}


template <class F>
void Bind(platform::Bundle& bundle, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(bundle.GetFunction(name));
}

}  // namespace

const std::vector<std::string>& AllModules()
{
    static const std::vector<std::string> modules = {"rawmod140", "rawmod137", "rawmod139", "rawmod223",
                                                     "rawmodP01", "rawmodP02", "rawmodP03", "rawmodP04"};
    return modules;
}

// The lookups go through m_bundle, because the parameter has already been moved from.
ModuleScript::ModuleScript(platform::Bundle bundle) : m_bundle(std::move(bundle))
{
    Bind(m_bundle, m_reset, "ModuleDouble_Reset");
    Bind(m_bundle, m_setCreateStatus, "ModuleDouble_SetCreateStatus");
    Bind(m_bundle, m_calls, "ModuleDouble_Calls");
    Bind(m_bundle, m_lastMode, "ModuleDouble_LastMode");
    Bind(m_bundle, m_lastKind, "ModuleDouble_LastKind");
    Bind(m_bundle, m_lastBlock, "ModuleDouble_LastBlock");
    Bind(m_bundle, m_lastRequest, "ModuleDouble_LastRequest");
}

std::vector<int32_t> ModuleScript::LastRequest() const
{
    // The double fills the fields through a bare pointer, so the vector needs its six elements
    // before the call.
    std::vector<int32_t> fields(6);
    m_lastRequest(fields.data());
    return fields;
}

std::vector<std::string> PlugInFolder::Everything()
{
    std::vector<std::string> all = AllModules();
    all.push_back("parselib");
    all.push_back("codecA");
    return all;
}

PlugInFolder::PlugInFolder(const std::vector<std::string>& bundles)
{
    static std::atomic<int> counter{0};
    // The counter gives every folder a path of its own (plugins1, plugins2 and so on), which is
    // what keeps the loaded library copies apart.
    m_folder = ql::privateTempFolder() + "/plugins" + std::to_string(++counter);
    fs::create_directories(m_folder);
    fs::copy(SourceOf("devlibA"), m_folder + "/devlibA.bundle", fs::copy_options::recursive);
    // Copying onto existing files is an error, so the list must hold no name twice and must not
    // name devlibA.
    for (const std::string& bundle : bundles)
        fs::copy(SourceOf(bundle), m_folder + "/" + bundle + ".bundle", fs::copy_options::recursive);
    qltest::SettleInstalledModes(m_folder);
    platform::Bundle::OpenAtPath(m_folder + "/devlibA.bundle", m_devlib);
    m_devlib.Load();
}

void PlugInFolder::AddBuilt(const std::string& bundle)
{
    // Takes the built path directly and bypasses SourceOf, which would prefer a double.
    fs::copy(std::string(DEVLIBA_PLUGINS_DIR) + "/" + bundle + ".bundle", m_folder + "/" + bundle + ".bundle",
             fs::copy_options::recursive);
    qltest::SettleInstalledModes(m_folder);
}

void PlugInFolder::AddCopy(const std::string& from, const std::string& asFolderName)
{
    // Only the folder name changes; the contents, and with them the identifier, stay those of the
    // original bundle.
    fs::copy(SourceOf(from), m_folder + "/" + asFolderName + ".bundle", fs::copy_options::recursive);
    qltest::SettleInstalledModes(m_folder);
}

int32_t PlugInFolder::Init()
{
    auto init = Function<int32_t (*)()>("devlibA_Init");
    return init != nullptr ? init() : -1;
}

ModuleScript PlugInFolder::Module(const std::string& bundle) const
{
    platform::Bundle opened;
    // On failure the result is an empty ModuleScript with null function pointers, so Loaded() must
    // be true before its other calls are used.
    if (platform::Bundle::OpenAtPath(m_folder + "/" + bundle + ".bundle", opened) != 0 || opened.Load() != 0)
        return {};
    return ModuleScript(std::move(opened));
}

}  // namespace devtest
