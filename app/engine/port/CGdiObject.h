// CGdiObject keeps one handle; the derived class releases it in its own destructor.
#pragma once

#include "port/CObject.h"

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    // A zero handle is refused; a handle held before is overwritten, not released.
    bool Attach(unsigned long handle)
    {
        if (!handle)
            return false;
        m_hObject = handle;
        return true;
    }
    unsigned long GetSafeHandle() const { return m_hObject; }
    virtual bool DeleteObject() = 0;

    unsigned long m_hObject = 0;
};
