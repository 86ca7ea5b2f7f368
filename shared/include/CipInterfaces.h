// The base component interface and the stream interface. Objects are destroyed only through
// Release, so the interfaces have no public destructor and their operations keep their slots.
#pragma once

#include "CipTypes.h"

class CipUnknown_i {
public:
    virtual CipResult QueryInterface(const CipGUID& iid, void** out) = 0;  // slot 0
    virtual int32_t AddRef() = 0;                                          // slot 1
    virtual int32_t Release() = 0;                                         // slot 2

protected:
    ~CipUnknown_i() = default;
};

// Positions and sizes are 64-bit; Seek origins are 0 start, 1 current, 2 end.
class CipStream_i : public CipUnknown_i {
public:
    virtual CipResult Read(void* buffer, uint32_t count, uint32_t* read) = 0;                 // slot 3
    virtual CipResult Write(const void* buffer, uint32_t count, uint32_t* written) = 0;       // slot 4
    virtual CipResult GetPosition(int64_t* position) = 0;                                     // slot 5
    virtual CipResult SetPosition(int64_t position) = 0;                                      // slot 6
    virtual CipResult Seek(int64_t offset, int32_t origin) = 0;                               // slot 7
    virtual CipResult SetSize(int64_t size) = 0;                                              // slot 8
    virtual CipResult GetSize(int64_t* size) = 0;                                             // slot 9
    virtual CipResult CopyTo(CipStream_i* destination, uint32_t count, uint32_t* read, uint32_t* written) = 0;  // 10
    virtual CipResult UnsupportedOperation() = 0;                                             // slot 11

protected:
    ~CipStream_i() = default;
};
