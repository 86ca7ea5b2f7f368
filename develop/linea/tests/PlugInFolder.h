// A temporary plug-ins folder holding a copy of devlibA and the bundles a test chooses (the real
// parse library and codec, the module doubles or the real modules); the copy of devlibA is loaded
// from there, so every folder has library state of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DevTestMemStream.h"
#include "bundle/Bundle.h"
#include "qllStream.h"

namespace devtest {

// The RAW modules by bundle name, which their doubles share. The doubles stay where a test reads
// back what the library handed a module (request, mode, parameter block, which copy was called)
// or has a module fail; a real module reports none of that.
const std::vector<std::string>& AllModules();

class ModuleScript {
public:
    ModuleScript() = default;
    explicit ModuleScript(platform::Bundle bundle);
    bool Loaded() const { return m_calls != nullptr; }
    void Reset() const { m_reset(); }
    void SetCreateStatus(int32_t status) const { m_setCreateStatus(status); }
    uint32_t Calls(uint32_t call) const { return m_calls(call); }
    uint32_t LastMode() const { return m_lastMode(); }
    uint32_t LastKind() const { return m_lastKind(); }
    const uint8_t* LastBlock() const { return m_lastBlock(); }
    std::vector<int32_t> LastRequest() const;

    enum { kCreate, kDevelop, kUnFocus, kReplace, kDispose };

private:
    platform::Bundle m_bundle;
    void (*m_reset)() = nullptr;
    void (*m_setCreateStatus)(int32_t) = nullptr;
    uint32_t (*m_calls)(uint32_t) = nullptr;
    uint32_t (*m_lastMode)() = nullptr;
    uint32_t (*m_lastKind)() = nullptr;
    const uint8_t* (*m_lastBlock)() = nullptr;
    void (*m_lastRequest)(int32_t*) = nullptr;
};

class PlugInFolder {
public:
    // devlibA is always there; the others by bundle name ("parselib", "codecA", "rawmod140" ...).
    explicit PlugInFolder(const std::vector<std::string>& bundles);
    static std::vector<std::string> Everything();

    const std::string& Path() const { return m_folder; }
    template <class F>
    F Function(const char* name)
    {
        return reinterpret_cast<F>(m_devlib.GetFunction(name));
    }
    // devlibA_Init of this folder's copy.
    int32_t Init();
    ModuleScript Module(const std::string& bundle) const;
    // Copies one more bundle in from the application's plug-ins folder, never a stand-in.
    void AddBuilt(const std::string& bundle);
    // Copies one more bundle in, from the build (for a second bundle under one identifier).
    void AddCopy(const std::string& from, const std::string& asFolderName);

private:
    std::string m_folder;
    platform::Bundle m_devlib;
};

using MemStream = devsupport::MemStream;

}  // namespace devtest
