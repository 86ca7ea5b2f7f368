/*
 * Presents a client's stream, a set of callbacks with a context, as a reference-counted component
 * stream. The basic operations call the matching callback, answer kCipStreamLacksOperation when it
 * is absent and turn the client's status into a component result. GetSize, SetSize and Truncate
 * are built from those, since the size is not asked of the client directly. ihl_WrapQllStream
 * makes a wrapper, attaches the stream and opens it; the last Release closes it through
 * FinalRelease.
 */
#include "CipQllStreamWrapper.h"

#include <new>

#include "CipIfacePtr.h"
#include "CipPodArray.h"
#include "CipStatusMapping.h"

namespace ihl3Util {

namespace {

// Client seek origins for component origins 0 (start), 1 (current) and 2 (end).
uint16_t clientOrigin(int32_t origin)
{
    switch (origin) {
    case 1: return QLL_SEEK_CURRENT;
    case 2: return QLL_SEEK_END;
    default: return QLL_SEEK_START;
    }
}

int32_t low32(int64_t value)
{
    // Keeps the low 32 bits and reads them as signed, so a backward offset survives: -4 is cut to
    // 0xFFFFFFFC, which is -4 again.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

CipQllStreamWrapper::~CipQllStreamWrapper() = default;

bool CipQllStreamWrapper::SupportsInterface(const CipGUID& iid)
{
    return iid == kIID_CipUnknown_i || iid == kIID_CipStream_i;
}

void CipQllStreamWrapper::FinalRelease()
{
    // Closing comes first, because Close works through m_psStrm and the attached component is
    // still held at this point.
    if (m_psStrm != nullptr)
        Close();
    if (m_attachedComponent != nullptr)
        m_attachedComponent->Release();
    m_attachedComponent = nullptr;
    m_psStrm = nullptr;
}

CipResult CipQllStreamWrapper::Read(void* buffer, uint32_t count, uint32_t* read)
{
    if (m_psStrm == nullptr || m_psStrm->read == nullptr)
        return kCipStreamLacksOperation;
    // length goes in as the bytes wanted and comes back as the bytes delivered. A short read with
    // status 0 counts as success, so callers must compare the counts themselves.
    uint32_t length = count;
    qllStatus status = 0;
    m_psStrm->read(m_psStrm->context, buffer, &length, &status);
    if (read != nullptr)
        *read = length;
    return CipResultFromStreamStatus(status);
}

CipResult CipQllStreamWrapper::Write(const void* buffer, uint32_t count, uint32_t* written)
{
    if (m_psStrm == nullptr || m_psStrm->write == nullptr)
        return kCipStreamLacksOperation;
    uint32_t length = count;
    qllStatus status = 0;
    m_psStrm->write(m_psStrm->context, buffer, &length, &status);
    if (written != nullptr)
        *written = length;
    return CipResultFromStreamStatus(status);
}

CipResult CipQllStreamWrapper::GetPosition(int64_t* position)
{
    if (position == nullptr)
        return 0;
    if (m_psStrm == nullptr || m_psStrm->tell == nullptr)
        return kCipStreamLacksOperation;
    qllStatus status = 0;
    const uint32_t told = m_psStrm->tell(m_psStrm->context, &status);
    *position = static_cast<int32_t>(told);  // sign-extended, as the 32-bit position always was
    return CipResultFromStreamStatus(status);
}

CipResult CipQllStreamWrapper::SetPosition(int64_t position)
{
    return Seek(position, 0);
}

CipResult CipQllStreamWrapper::Seek(int64_t offset, int32_t origin)
{
    if (m_psStrm == nullptr || m_psStrm->seek == nullptr)
        return kCipStreamLacksOperation;
    qllStatus status = 0;
    m_psStrm->seek(m_psStrm->context, clientOrigin(origin), low32(offset), &status);
    return CipResultFromStreamStatus(status);
}

CipResult CipQllStreamWrapper::GetSize(int64_t* size)
{
    if (size == nullptr)
        return kCipNullArgument;
    int64_t remembered = 0;
    CipResult result = GetPosition(&remembered);
    if (!CipSucceeded(result))
        return result;
    // Measures by moving to the end and back: in a 100-byte stream at position 12 it seeks to the
    // end, is told 100 and returns to 12.
    result = Seek(0, 2);
    if (!CipSucceeded(result))
        return result;
    const CipResult measured = GetPosition(size);
    SetPosition(remembered);
    return measured;
}

// Growing appends zeros at the end; shrinking truncates, so that a file written again leaves no
// stale tail. The position is kept (within the new size) and a failed write is reported.
CipResult CipQllStreamWrapper::SetSize(int64_t size)
{
    int64_t current = 0;
    CipResult result = GetSize(&current);
    if (!CipSucceeded(result) || size == current)
        return result;
    // Must come before the comparison with current: -1 would otherwise count as shrinking and
    // reach Truncate, whose cast to size_t would make it a huge buffer size.
    if (size < 0)
        return kCipNullArgument;
    int64_t remembered = 0;
    GetPosition(&remembered);
    if (size < current)
        return Truncate(size, remembered);
    // Write takes a 32-bit count and the zeros go out in one call, so that count limits the
    // growth.
    if (size - current > int64_t{UINT32_MAX})
        return kCipOutOfMemory;
    const uint32_t missing = static_cast<uint32_t>(size - current);
    try {
        CipPodArray<uint8_t> zeros(missing, 0);
        result = Seek(0, 2);
        if (!CipSucceeded(result))
            return result;
        uint32_t written = 0;
        result = Write(zeros.data(), missing, &written);
        if (CipSucceeded(result) && written != missing)
            result = CipResultFromStreamStatus(40);
        if (!CipSucceeded(result))
            return result;
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
    return SetPosition(remembered);
}

// A client stream cannot be cut, but opening it for writing starts it anew: the kept bytes are
// read, the stream is opened afresh and they are written back.
CipResult CipQllStreamWrapper::Truncate(int64_t size, int64_t position)
{
    CIP_ASSERT(m_psStrm != nullptr, "m_psStrm");
    if (m_psStrm->open == nullptr || m_psStrm->close == nullptr)
        return kCipStreamLacksOperation;
    try {
        // SetSize comes here only with 0 <= size < current, and current came from a signed 32-bit
        // position, so the 32-bit casts of size below lose nothing.
        CipPodArray<uint8_t> kept(static_cast<size_t>(size), 0);
        CipResult result = SetPosition(0);
        uint32_t delivered = 0;
        if (CipSucceeded(result) && size != 0)
            result = Read(kept.data(), static_cast<uint32_t>(size), &delivered);
        if (!CipSucceeded(result))
            return result;
        // The contents have not been altered yet, so a short read gives up with them intact. Once
        // the stream is reopened, this method relies on its buffer alone for the kept bytes.
        if (delivered != static_cast<uint32_t>(size))
            return CipResultFromStreamStatus(39);
        qllStatus status = 0;
        m_psStrm->close(m_psStrm->context, &status);
        status = 0;
        m_psStrm->open(m_psStrm->context, QLL_OPEN_WRITE, &status);
        if (status != 0) {
            // The client's stream is already closed, so the count goes to 0; otherwise a later
            // Close, from FinalRelease for instance, would close it a second time.
            m_openCount.store(0);
            return CipResultFromStreamStatus(status);
        }
        if (size != 0) {
            uint32_t written = 0;
            result = Write(kept.data(), static_cast<uint32_t>(size), &written);
            if (CipSucceeded(result) && written != static_cast<uint32_t>(size))
                result = CipResultFromStreamStatus(40);
            if (!CipSucceeded(result))
                return result;
        }
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
    // A position beyond the cut moves to the new end: with size 100, position 250 becomes 100
    // while 40 stays 40.
    return SetPosition(position < size ? position : size);
}

// Only the bytes actually read are handed on; the rest of the zeroed buffer never is.
CipResult CipQllStreamWrapper::CopyTo(CipStream_i* destination, uint32_t count, uint32_t* read, uint32_t* written)
{
    if (destination == nullptr)
        return kCipNullArgument;
    try {
        CipPodArray<uint8_t> bytes(count, 0);
        if (count == 0)
            return 0;
        uint32_t delivered = 0;
        const CipResult result = Read(bytes.data(), count, &delivered);
        if (!CipSucceeded(result))
            return result;
        if (read != nullptr)
            *read = delivered;
        return destination->Write(bytes.data(), delivered, written);
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
}

CipResult CipQllStreamWrapper::UnsupportedOperation()
{
    return kCipNotImplemented;
}

CipResult CipQllStreamWrapper::Open(uint16_t mode)
{
    // Opens do not nest: on an open stream the call succeeds and ignores its mode, and a single
    // Close then closes the stream however many Opens came before.
    if (m_openCount.load() != 0)
        return 0;
    if (m_psStrm == nullptr || m_psStrm->open == nullptr)
        return kCipStreamLacksOperation;
    qllStatus status = 0;
    m_psStrm->open(m_psStrm->context, mode, &status);
    if (status == 0)
        m_openCount.fetch_add(1);
    return CipResultFromStreamStatus(status);
}

CipResult CipQllStreamWrapper::Close()
{
    if (m_openCount.load() != 1)
        return 0;
    if (m_psStrm == nullptr || m_psStrm->close == nullptr)
        return kCipStreamLacksOperation;
    qllStatus status = 0;
    m_psStrm->close(m_psStrm->context, &status);
    if (status == 0)
        m_openCount.fetch_sub(1);
    return CipResultFromStreamStatus(status);
}

}  // namespace ihl3Util

CipResult ihl_CreateStreamWrapper(CipUnknown_i** out)
{
    if (out == nullptr)
        return kCipNullArgument;
    *out = nullptr;
    ihl3Util::CipQllStreamWrapperObject* object = ihl3Util::CipQllStreamWrapperObject::Create();
    if (object == nullptr)
        return kCipOutOfMemory;
    void* unknown = nullptr;
    const CipResult result = object->QueryInterface(kIID_CipUnknown_i, &unknown);
    if (!CipSucceeded(result)) {
        // Create gives an object without references and the failed query added none. Raising the
        // count to 1 and dropping it to 0 runs FinalRelease and deletes the object, whose
        // destructor is private.
        object->AddRef();
        object->Release();
        return result;
    }
    *out = static_cast<CipUnknown_i*>(static_cast<CipStream_i*>(unknown));
    return 0;
}

CipResult ihl_WrapQllStream(CipStream_i** out, qllStream* stream, uint16_t mode)
{
    if (out == nullptr || stream == nullptr)
        return kCipNullArgument;
    *out = nullptr;
    CipUnknown_i* unknown = nullptr;
    CipResult result = ihl_CreateStreamWrapper(&unknown);
    if (!CipSucceeded(result))
        return result;
    // The wrapper is the only class the runtime makes, so the base interface is its stream one.
    auto* wrapper = static_cast<ihl3Util::CipQllStreamWrapper*>(static_cast<CipStream_i*>(unknown));
    wrapper->Attach(stream);
    result = wrapper->Open(mode);
    if (!CipSucceeded(result)) {
        // Drops the only reference and so destroys the wrapper; the failed Open raised no count,
        // so the client's close is not called.
        unknown->Release();
        return result;
    }
    void* streamInterface = nullptr;
    result = unknown->QueryInterface(kIID_CipStream_i, &streamInterface);
    // The query raised the count from 1 to 2, and this leaves 1 for the caller. After a failed
    // query it drops to 0 instead, and FinalRelease closes the client's stream.
    unknown->Release();
    if (CipSucceeded(result))
        *out = static_cast<CipStream_i*>(streamInterface);
    return result;
}
