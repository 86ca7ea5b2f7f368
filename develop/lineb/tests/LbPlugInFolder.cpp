/*
 * Sets up a throwaway plug-ins folder for a test and drives the library copy inside it. The
 * PlugInFolder constructor copies the bundles, settles their modes and loads the copied library;
 * Init then starts it, and Module opens a module of the same folder to read its counters.
 * BoundInProcess points the test process's own library code at such a folder instead and undoes
 * that when destroyed.
 */
#include "LbPlugInFolder.h"

#include <atomic>
#include <filesystem>

#include "InstalledModes.h"
#include "LbBinding.h"
#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

namespace lbtest {

namespace {

namespace fs = std::filesystem;

std::string SourceOf(const std::string& bundle)
{
    const std::string standIn = std::string(LINEB_STANDINS_DIR) + "/" + bundle + ".bundle";
    return fs::exists(standIn) ? standIn : std::string(LINEB_PLUGINS_DIR) + "/" + bundle + ".bundle";
}

// "started/rawmodT60" becomes "rawmodT60.bundle": the variant takes the module's usual folder
// name, so a folder can hold only one of the two.
std::string FolderName(const std::string& bundle)
{
    const size_t slash = bundle.find_last_of('/');
    return (slash == std::string::npos ? bundle : bundle.substr(slash + 1)) + ".bundle";
}

template <class F>
void Bind(platform::Bundle& bundle, F& slot, const char* name)
{
    // The cast checks nothing, so the slot's declared type must match the exported function.
    slot = reinterpret_cast<F>(bundle.GetFunction(name));
}

}  // namespace

std::vector<std::string> AllModules()
{
    std::vector<std::string> all;
    for (const char* code :
         {"T10", "T2X", "T31", "T32", "T40", "T41", "T50", "T60", "T70", "T71", "T72", "J10", "J11", "J12", "J13", "J14"})
        all.push_back(std::string("rawmod") + code);
    return all;
}

std::vector<std::string> Everything()
{
    std::vector<std::string> all = AllModules();
    all.push_back("parselibB");
    all.push_back("codecB");
    return all;
}

StandInModule::StandInModule(platform::Bundle bundle) : m_bundle(std::move(bundle))
{
    // Binds from the member, because the parameter has already been moved from.
    Bind(m_bundle, m_calls, "RawModStandIn_Calls");
    Bind(m_bundle, m_reset, "RawModStandIn_Reset");
    Bind(m_bundle, m_setResult, "RawModStandIn_SetDevelopResult");
    Bind(m_bundle, m_lastMode, "RawModStandIn_LastMode");
}

PlugInFolder::PlugInFolder(const std::vector<std::string>& bundles)
{
    // The counter gives each folder of the process its own path, and remove_all clears what an
    // earlier run may have left there.
    static std::atomic<int> counter{0};
    m_folder = ql::privateTempFolder() + "/linebplugins" + std::to_string(++counter);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::copy(SourceOf("devlibB"), m_folder + "/devlibB.bundle", fs::copy_options::recursive);
    for (const std::string& bundle : bundles)
        fs::copy(SourceOf(bundle), m_folder + "/" + FolderName(bundle), fs::copy_options::recursive);
    qltest::SettleInstalledModes(m_folder);
    platform::Bundle::OpenAtPath(m_folder + "/devlibB.bundle", m_devlib);
    // Loading does not start the library, which leaves a test time to call AddCopy before Init.
    m_devlib.Load();
}

void PlugInFolder::AddCopy(const std::string& bundle, const std::string& folderName)
{
    fs::copy(SourceOf(bundle), m_folder + "/" + folderName, fs::copy_options::recursive);
    qltest::SettleInstalledModes(m_folder);
}

int32_t PlugInFolder::Init()
{
    // A result of -1 means the function was not found, not that the start failed.
    auto init = Function<int32_t (*)()>("devlibA_Init");
    return init != nullptr ? init() : -1;
}

StandInModule PlugInFolder::Module(const std::string& bundle) const
{
    platform::Bundle b;
    // Uses the path inside this folder, so that the counters read are those of the module the
    // library calls.
    platform::Bundle::OpenAtPath(m_folder + "/" + FolderName(bundle), b);
    b.Load();
    return StandInModule(b);
}

BoundInProcess::BoundInProcess() : m_folder({"parselibB", "codecB"})
{
    // The folder must be set before the start, which binds from it. The folder's own library copy
    // is loaded but not started.
    devlibb::qlSetBindingFolderForTests(m_folder.Path().c_str());
    devlibb::qlStartLibrary();
}

// Runs before m_folder is destroyed, so the path handed over in the constructor is still valid
// while the binding is reset.
BoundInProcess::~BoundInProcess()
{
    devlibb::qlResetBindingForTests();
    devlibb::qlSetBindingFolderForTests(nullptr);
}

}  // namespace lbtest
