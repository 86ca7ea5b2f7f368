// Holds one reference to a component interface.
#pragma once

#include "CipTypes.h"

template <class T>
class CipIfacePtr {
public:
    CipIfacePtr() = default;
    CipIfacePtr(const CipIfacePtr& other) { *this = other.m_p; }
    ~CipIfacePtr() { Release(); }

    // Takes a reference of its own to p; the previous interface, if any, is released.
    CipIfacePtr& operator=(T* p)
    {
        if (p != nullptr)
            p->AddRef();
        Release();
        m_p = p;
        return *this;
    }
    CipIfacePtr& operator=(const CipIfacePtr& other) { return *this = other.m_p; }

    void Release()
    {
        T* p = m_p;
        m_p = nullptr;
        if (p != nullptr)
            p->Release();
    }

    T* operator->() const
    {
        CIP_ASSERT(m_p != nullptr, "m_p != NULL");
        return m_p;
    }

    // The address for an out parameter that fills the pointer with a reference it added.
    T** Out()
    {
        CIP_ASSERT(m_p == nullptr, "m_p == NULL");
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
