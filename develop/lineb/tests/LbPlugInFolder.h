// A temporary plug-ins folder holding a copy of devlibB and the bundles a test chooses (the
// real codec, the stand-ins of the parse library and RAW modules); the copy of devlibB is loaded
// from there, so every folder has its own binding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DevTestMemStream.h"
#include "bundle/Bundle.h"
#include "qllStream.h"

namespace lbtest {

std::vector<std::string> AllModules();
// parselibB, codecB and every module.
std::vector<std::string> Everything();

class StandInModule {
public:
    explicit StandInModule(platform::Bundle bundle);
    enum Call { kCreate, kDevelop, kUnFocus, kReplace, kDispose, kInit };
    uint32_t Calls(Call call) const { return m_calls != nullptr ? m_calls(call) : 0; }
    void Reset() const { m_reset(); }
    void SetDevelopResult(int32_t status) const { m_setResult(status); }
    int32_t LastMode() const { return m_lastMode(); }

private:
    platform::Bundle m_bundle;
    uint32_t (*m_calls)(int32_t) = nullptr;
    void (*m_reset)() = nullptr;
    void (*m_setResult)(int32_t) = nullptr;
    int32_t (*m_lastMode)() = nullptr;
};

class PlugInFolder {
public:
    // Bundle names; "started/rawmodT60" takes the copy with a start result of its own.
    explicit PlugInFolder(const std::vector<std::string>& bundles);
    const std::string& Path() const { return m_folder; }
    // Copies a bundle in under another folder name (a second bundle with one identifier).
    void AddCopy(const std::string& bundle, const std::string& folderName);

    template <class F>
    F Function(const char* name)
    {
        return reinterpret_cast<F>(m_devlib.GetFunction(name));
    }
    int32_t Init();
    StandInModule Module(const std::string& bundle) const;

private:
    std::string m_folder;
    platform::Bundle m_devlib;
};

// The library's own code in the test process, bound to a folder with the stand-in parse library
// and the codec for as long as the object lives.
class BoundInProcess {
public:
    BoundInProcess();
    ~BoundInProcess();

private:
    PlugInFolder m_folder;
};

using MemStream = devsupport::MemStream;

namespace {

// A folder with the stand-in parse library and the codec, made and started on first use; each
// test file has its own, so what one file's tests leave in their library copy stays there.
inline PlugInFolder& ParseAndCodecFolder()
{
    static PlugInFolder folder = [] {
        PlugInFolder f({"parselibB", "codecB"});
        f.Init();
        return f;
    }();
    return folder;
}

}  // namespace

}  // namespace lbtest
