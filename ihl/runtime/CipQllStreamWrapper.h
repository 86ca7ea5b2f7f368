// A client stream presented as a component stream, so that outside components read and write
// through the image handling library's streams. The client stream stays its owner's.
#pragma once

#include <atomic>

#include "CipInterfaceImpl.h"
#include "qllStream.h"

namespace ihl3Util {

class CipQllStreamWrapper : public CipStream_i,
                            public ipCOMNs::CipInterfaceImplObjectRoot<ipCOMNs::MultiThreadPolicy> {
public:
    CipResult Read(void* buffer, uint32_t count, uint32_t* read) override;
    CipResult Write(const void* buffer, uint32_t count, uint32_t* written) override;
    CipResult GetPosition(int64_t* position) override;
    CipResult SetPosition(int64_t position) override;
    CipResult Seek(int64_t offset, int32_t origin) override;
    CipResult SetSize(int64_t size) override;
    CipResult GetSize(int64_t* size) override;
    CipResult CopyTo(CipStream_i* destination, uint32_t count, uint32_t* read, uint32_t* written) override;
    CipResult UnsupportedOperation() override;

    virtual ~CipQllStreamWrapper();        // slots 12 and 13
    virtual CipResult Open(uint16_t mode);  // slot 14: opens the client stream once
    virtual CipResult Close();              // slot 15: closes it when open

    void Attach(qllStream* stream) { m_psStrm = stream; }
    qllStream* Attached() const { return m_psStrm; }
    int32_t OpenCount() const { return m_openCount.load(); }

    // Hooks of CipInterfaceImplObject.
    static bool SupportsInterface(const CipGUID& iid);
    static void* InterfacePointer(CipQllStreamWrapper* self) { return static_cast<CipStream_i*>(self); }
    // The last reference is gone: close the client stream and let go of everything attached.
    void FinalRelease();

protected:
    CipQllStreamWrapper() = default;

private:
    CipResult Truncate(int64_t size, int64_t position);

    qllStream* m_psStrm = nullptr;
    CipUnknown_i* m_attachedComponent = nullptr;  // never set in this system
    std::atomic<int32_t> m_openCount{0};
};

using CipQllStreamWrapperObject = ipCOMNs::CipInterfaceImplObject<CipQllStreamWrapper>;

}  // namespace ihl3Util

// A new wrapper without a stream, handed out with one reference.
CipResult ihl_CreateStreamWrapper(CipUnknown_i** out);
// Wraps and opens the client stream; on success the caller holds exactly one reference, whose
// release closes the client stream.
CipResult ihl_WrapQllStream(CipStream_i** out, qllStream* stream, uint16_t mode);
