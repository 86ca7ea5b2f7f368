// The reference-counting implementation of component objects. A class T supplies the interface
// operations and two static hooks; CipInterfaceImplObject<T> adds the counting and is the class
// that is instantiated.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

#include "CipInterfaces.h"

namespace ipCOMNs {

class CipInterfaceImplBase {};

// The lock of a multi-threaded object: created with the object and gone with it. Reference
// counts never need it, since they change only by atomic exchange-and-add.
class MultiThreadPolicy {
public:
    MultiThreadPolicy() : m_initialised(true) {}
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    bool m_initialised;
    std::recursive_mutex m_mutex;
};

template <class Policy>
class CipInterfaceImplObjectRoot : public CipInterfaceImplBase {
protected:
    CipInterfaceImplObjectRoot() = default;

    std::atomic<int32_t> m_refCount{0};
    Policy m_policy;
};

template <class T>
class CipInterfaceImplObject final : public T {
public:
    CipInterfaceImplObject() = default;

    // Creates an object without references; null when memory runs out.
    static CipInterfaceImplObject* Create() { return new (std::nothrow) CipInterfaceImplObject(); }

    CipResult QueryInterface(const CipGUID& iid, void** out) override
    {
        if (out == nullptr)
            return kCipNullArgument;
        if (!T::SupportsInterface(iid)) {
            *out = nullptr;
            return kCipNoInterface;
        }
        *out = T::InterfacePointer(this);
        AddRef();
        return 0;
    }

    int32_t AddRef() override { return this->m_refCount.fetch_add(1) + 1; }

    int32_t Release() override
    {
        const int32_t previous = this->m_refCount.fetch_sub(1);
        if (previous == 1) {
            this->FinalRelease();
            delete this;
        }
        return previous - 1;
    }

private:
    ~CipInterfaceImplObject() override = default;
};

}  // namespace ipCOMNs
