/*
 * Keeps at most one bundle open for a stored path and looks functions up in it by name. After an
 * Unload the next GetFunction opens the bundle again, while a Load on an open bundle simply
 * succeeds.
 */
#include "CipModuleAccess.h"

#include <new>

#include "bundle/Bundle.h"

CipModuleAccess::CipModuleAccess(const CipUnicodeString& path) : m_path(path)
{
    if (m_path.Length() == 0)
        return;
    const CipResult result = Load();
    if (!CipSucceeded(result)) {
        Unload();
        throw static_cast<uint32_t>(result);
    }
}

CipModuleAccess::~CipModuleAccess()
{
    Unload();
}

CipResult CipModuleAccess::Load()
{
    if (m_bundle != nullptr)
        return 0;
    if (m_path.Length() == 0)
        return kCipEmptyName;
    auto bundle = std::make_unique<platform::Bundle>();
    if (platform::Bundle::OpenAtPath(m_path.ToUTF8(), *bundle) != 0) {
        Unload();
        return kCipCannotOpenBundle;
    }
    // Stored only once opening has succeeded, so a non-null m_bundle means an open bundle.
    m_bundle = std::move(bundle);
    return 0;
}

void* CipModuleAccess::GetFunction(const CipUnicodeString& name)
{
    if (name.Length() == 0)
        return nullptr;
    if (m_bundle == nullptr && !CipSucceeded(Load())) {
        Unload();
        return nullptr;
    }
    return m_bundle->GetFunction(name.ToUTF8().c_str());
}

CipResult CipModuleAccess::Unload()
{
    m_bundle.reset();
    return 0;
}
