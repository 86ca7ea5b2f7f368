// Opens a bundle by path and looks its functions up by name; used for the outside component
// bundle and its factory.
#pragma once

#include <memory>

#include "CipTypes.h"
#include "CipUnicodeString.h"

namespace platform {
class Bundle;
}

class CipModuleAccess {
public:
    // Stores the path and, when it is not empty, loads the bundle; a failing load throws its
    // result as an unsigned 32-bit value.
    explicit CipModuleAccess(const CipUnicodeString& path);
    CipModuleAccess(const CipModuleAccess&) = delete;
    CipModuleAccess& operator=(const CipModuleAccess&) = delete;

    virtual ~CipModuleAccess();                                 // slots 0, 1
    virtual void* GetFunction(const CipUnicodeString& name);    // 2: null when missing
    virtual CipResult Load();                                   // 3
    virtual CipResult Unload();                                 // 4

    bool IsLoaded() const { return m_bundle != nullptr; }

private:
    CipUnicodeString m_path;
    std::unique_ptr<platform::Bundle> m_bundle;
};
