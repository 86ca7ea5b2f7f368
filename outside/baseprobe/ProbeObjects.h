// The component objects the XMP bundle hands out: reference-counted, destroyed by their last
// Release, each answering for its own interface and the base interface.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "CipXmpComponents.h"
#include "ProbeJpeg.h"

namespace probe {

// Supplies the reference counting and interface lookup for one component interface. Objects start
// with a count of zero, so whoever creates one must add the first reference before others use it.
template <class Interface>
class Counted : public Interface {
public:
    explicit Counted(const CipGUID& iid) : m_iid(iid) {}
    // Release deletes through this base class, so the destructor must be virtual for the derived
    // object's buffers and held references to be freed.
    virtual ~Counted() = default;

    CipResult QueryInterface(const CipGUID& iid, void** out) override
    {
        if (out == nullptr)
            return kCipNullArgument;
        // On an unknown interface the output is cleared and no reference is added. On success the
        // caller owns the added reference and must release it.
        if (!(iid == kIID_CipUnknown_i || iid == m_iid)) {
            *out = nullptr;
            return kCipNoInterface;
        }
        *out = static_cast<Interface*>(this);
        this->AddRef();
        return 0;
    }
    int32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
    int32_t Release() override
    {
        // The new count comes from the atomic subtraction itself, so just one thread sees zero and
        // deletes. It is kept in a local because the members are gone after the deletion.
        const int32_t left = m_refs.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }

private:
    CipGUID m_iid;
    std::atomic<int32_t> m_refs{0};
};

// Hands out a new object with one reference through the interface asked for.
template <class T>
CipResult HandOut(T* object, const CipGUID& iid, void** out)
{
    if (object == nullptr)
        return kCipOutOfMemory;
    object->AddRef();
    const CipResult result = object->QueryInterface(iid, out);
    // Drops the creator's reference. On success the count went 0, 1, 2 and is now 1, owned by the
    // caller. If the interface was refused, it goes from 1 to 0 and the object is destroyed.
    object->Release();
    return result;
}

// Carries a private copy of a value's bytes that the client can have written to a stream of its
// own.
class DataObject final : public Counted<CipXmpDataExport_i> {
public:
    explicit DataObject(Bytes bytes) : Counted(kIID_XmpDataExport), m_bytes(std::move(bytes)) {}
    CipResult ExportTo(CipStream_i* stream) override;

private:
    Bytes m_bytes;
};

// The container that carries one entry between client and document, as either text or bytes.
// Document reaches past the interface to the non-virtual members below.
class Value final : public Counted<CipXmpValue_i> {
public:
    Value() : Counted(kIID_XmpValue) {}

    CipResult GetInfo(CipXmpValueInfo* info) override;
    CipResult Reset() override;
    CipResult SetText(const char* text) override;
    CipResult SetBytes(const uint8_t* bytes, uint32_t count) override;
    CipResult GetText(const char** text) override;
    CipResult GetDataObject(CipUnknown_i** object) override;
    CipResult GetBytes(const uint8_t** bytes, uint32_t* count) override;

    // What a document fills in: data of the file or a text.
    void SetFileData(Bytes bytes);
    void SetFileText(std::string text);
    bool HasText() const { return m_hasText; }
    const std::string& Text() const { return m_text; }
    const Bytes& Data() const { return m_bytes; }

private:
    // Tells bytes set by the client from file data, as both are stored in m_bytes.
    bool m_plainBytes = false;
    // Kept apart from m_text so that an empty text still counts as a text.
    bool m_hasText = false;
    std::string m_text;
    Bytes m_bytes;
};

class MemoryStream final : public Counted<CipStream_i> {
public:
    MemoryStream() : Counted(kIID_XmpMemoryStream) {}

    CipResult Read(void* buffer, uint32_t count, uint32_t* read) override;
    CipResult Write(const void* buffer, uint32_t count, uint32_t* written) override;
    CipResult GetPosition(int64_t* position) override;
    CipResult SetPosition(int64_t position) override;
    CipResult Seek(int64_t offset, int32_t origin) override;
    CipResult SetSize(int64_t size) override;
    CipResult GetSize(int64_t* size) override;
    CipResult CopyTo(CipStream_i* destination, uint32_t count, uint32_t* read, uint32_t* written) override;
    CipResult UnsupportedOperation() override { return kCipNotImplemented; }

private:
    Bytes m_bytes;
    // May lie beyond the end of m_bytes: Read then returns nothing and Write fills the gap.
    size_t m_position = 0;
};

class Document final : public Counted<CipXmpDocument_i> {
public:
    Document(Bytes file, CipStream_i* source);
    ~Document() override;

    CipResult GetEntry(const char* path, CipXmpValue_i* value) override;
    CipResult SetEntry(const char* path, CipXmpValue_i* value) override;
    CipResult HasEntry(const char* path, uint8_t* present) override;
    CipResult QueryUpdate(uint8_t* first, uint8_t* notInPlace, uint8_t* third) override;
    CipResult SaveTo(CipStream_i* stream) override;

private:
    Bytes m_file;
    // Must stay declared after m_file, since the constructor takes it from m_file's size once the
    // bytes have been moved there.
    size_t m_parsedSize;
    // May be null, and then SaveTo needs a stream from its caller. Otherwise it is a counted
    // reference.
    CipStream_i* m_source;
};

class Parser final : public Counted<CipXmpParser_i> {
public:
    Parser() : Counted(kIID_XmpParser) {}
    CipResult ParseStream(CipStream_i* stream, CipXmpDocument_i** document) override;
};

// Writes all the bytes at the stream's position; a short write is a failure.
CipResult WriteAll(CipStream_i* stream, const Bytes& bytes);

}  // namespace probe
