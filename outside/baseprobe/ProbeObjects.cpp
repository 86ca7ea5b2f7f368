/*
 * Implements the reference-counted objects through which a client parses a JPEG from a stream,
 * reads or changes parts of it by path, and saves it. Parser::ParseStream copies the whole stream
 * into memory and hands out a Document that holds those bytes and a reference to the stream.
 * GetEntry and SetEntry walk the segments of the held bytes on each call and pass data through a
 * Value. Changes stay in memory until SaveTo writes the file out. MemoryStream offers a growing
 * byte buffer behind the same stream interface.
 */
#include "ProbeObjects.h"

#include <cstring>
#include <new>

namespace probe {

namespace {

constexpr const char* kPacketPath = "/app1/xmp/";
constexpr const char* kRatingPath = "/app1/xmp/xmp:Rating";
constexpr const char* kThumbnailPath = "/app1/[1]ifd/thumbnail";
constexpr const char* kScanPath = "/sos";
constexpr CipResult kShortWrite = CipResultOf(0x80000068);  // a client's write failure
// Sizes up to this limit fit the uint32_t counts that stream reads and writes take.
constexpr int64_t kLargestFile = 0x7FFFFFFF;

// Paths match as whole strings with case significant, so a prefix or another spelling of a known
// path finds nothing. A null path matches nothing.
bool same(const char* path, const char* name)
{
    return path != nullptr && std::strcmp(path, name) == 0;
}

}  // namespace

CipResult WriteAll(CipStream_i* stream, const Bytes& bytes)
{
    uint32_t written = 0;
    const CipResult result = stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    if (!CipSucceeded(result))
        return result;
    // A stream may report success yet take fewer bytes, so the count it wrote decides.
    return written == bytes.size() ? 0 : kShortWrite;
}

CipResult DataObject::ExportTo(CipStream_i* stream)
{
    if (stream == nullptr)
        return kCipNullArgument;
    return WriteAll(stream, m_bytes);
}

CipResult Value::GetInfo(CipXmpValueInfo* info)
{
    if (info == nullptr)
        return kCipNullArgument;
    *info = {};
    // The flag is set only for bytes a client gave through SetBytes. Data a document filled in
    // through SetFileData leaves it at 0, though GetBytes returns both kinds.
    info->flags = m_plainBytes ? kXmpValueIsBytes : 0;
    return 0;
}

// Each setter starts here, so a value holds either text or bytes and never leftovers of its
// previous content.
CipResult Value::Reset()
{
    m_plainBytes = false;
    m_hasText = false;
    m_text.clear();
    m_bytes.clear();
    return 0;
}

CipResult Value::SetText(const char* text)
{
    if (text == nullptr)
        return kCipNullArgument;
    Reset();
    m_hasText = true;
    m_text = text;
    return 0;
}

CipResult Value::SetBytes(const uint8_t* bytes, uint32_t count)
{
    // Null is accepted together with a count of 0, which stores an empty byte value.
    if (bytes == nullptr && count != 0)
        return kCipNullArgument;
    Reset();
    m_plainBytes = true;
    m_bytes.assign(bytes, bytes + count);
    return 0;
}

// The pointer handed out belongs to the value and is good only until the value is next set, reset
// or destroyed.
CipResult Value::GetText(const char** text)
{
    if (text == nullptr)
        return kCipNullArgument;
    if (!m_hasText)
        return kXmpNotFound;
    *text = m_text.c_str();
    return 0;
}

CipResult Value::GetDataObject(CipUnknown_i** object)
{
    if (object == nullptr)
        return kCipNullArgument;
    // The data object gets its own copy of the bytes, so it stays usable after this value is
    // changed or released.
    return HandOut(new (std::nothrow) DataObject(m_bytes), kIID_CipUnknown_i, reinterpret_cast<void**>(object));
}

CipResult Value::GetBytes(const uint8_t** bytes, uint32_t* count)
{
    if (bytes == nullptr || count == nullptr)
        return kCipNullArgument;
    *bytes = m_bytes.data();
    *count = static_cast<uint32_t>(m_bytes.size());
    return 0;
}

void Value::SetFileData(Bytes bytes)
{
    Reset();
    m_bytes = std::move(bytes);
}

void Value::SetFileText(std::string text)
{
    Reset();
    m_hasText = true;
    m_text = std::move(text);
}

CipResult MemoryStream::Read(void* buffer, uint32_t count, uint32_t* read)
{
    if (buffer == nullptr && count != 0)
        return kCipNullArgument;
    // A read at or past the end yields 0 bytes and still succeeds. With 10 bytes held and the
    // position at 8, a request for 5 copies 2 and moves the position to 10.
    const size_t n = m_position < m_bytes.size() ? std::min<size_t>(count, m_bytes.size() - m_position) : 0;
    if (n != 0)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    if (read != nullptr)
        *read = static_cast<uint32_t>(n);
    return 0;
}

CipResult MemoryStream::Write(const void* buffer, uint32_t count, uint32_t* written)
{
    if (buffer == nullptr && count != 0)
        return kCipNullArgument;
    try {
        // Only a write reaching past the end grows the buffer, and a gap before it is filled with
        // zeros. With 4 bytes held and the position at 6, writing 3 grows it to 9 and bytes 4 and
        // 5 are zero.
        if (m_position + count > m_bytes.size())
            m_bytes.resize(m_position + count);
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
    if (count != 0)
        std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    if (written != nullptr)
        *written = count;
    return 0;
}

CipResult MemoryStream::GetPosition(int64_t* position)
{
    if (position != nullptr)
        *position = static_cast<int64_t>(m_position);
    return 0;
}

CipResult MemoryStream::SetPosition(int64_t position)
{
    // A refused position leaves the current one as it was. Positions past the end are accepted.
    if (position < 0)
        return kCipNullArgument;
    m_position = static_cast<size_t>(position);
    return 0;
}

CipResult MemoryStream::Seek(int64_t offset, int32_t origin)
{
    // Origin 1 counts from the current position, 2 from the end, and other values from the start.
    // With 10 bytes held, offset -4 and origin 2 give position 6.
    const int64_t base = origin == 1 ? static_cast<int64_t>(m_position)
                         : origin == 2 ? static_cast<int64_t>(m_bytes.size())
                                       : 0;
    return SetPosition(base + offset);
}

// Growing adds zero bytes. The position is not moved, so after shrinking it can lie past the end,
// where Read returns nothing.
CipResult MemoryStream::SetSize(int64_t size)
{
    if (size < 0 || size > kLargestFile)
        return kCipNullArgument;
    try {
        m_bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
    return 0;
}

CipResult MemoryStream::GetSize(int64_t* size)
{
    if (size == nullptr)
        return kCipNullArgument;
    *size = static_cast<int64_t>(m_bytes.size());
    return 0;
}

CipResult MemoryStream::CopyTo(CipStream_i* destination, uint32_t count, uint32_t* read, uint32_t* written)
{
    if (destination == nullptr)
        return kCipNullArgument;
    const size_t n = m_position < m_bytes.size() ? std::min<size_t>(count, m_bytes.size() - m_position) : 0;
    const Bytes part(m_bytes.begin() + static_cast<ptrdiff_t>(m_position),
                     m_bytes.begin() + static_cast<ptrdiff_t>(m_position + n));
    m_position += n;
    if (read != nullptr)
        *read = static_cast<uint32_t>(n);
    return destination->Write(part.data(), static_cast<uint32_t>(n), written);
}

Document::Document(Bytes file, CipStream_i* source)
    : Counted(kIID_CipUnknown_i), m_file(std::move(file)), m_parsedSize(m_file.size()), m_source(source)
{
    // The document keeps its own reference, because SaveTo may write back to the source long after
    // parsing. The destructor gives it up.
    if (m_source != nullptr)
        m_source->AddRef();
}

Document::~Document()
{
    if (m_source != nullptr)
        m_source->Release();
}

// Only JPEG files have parts here; TIFF-based and heap files answer that nothing is found.
CipResult Document::GetEntry(const char* path, CipXmpValue_i* value)
{
    if (path == nullptr || value == nullptr)
        return kCipNullArgument;
    // The value must be this component's own Value, since the cast is unchecked and the Set
    // methods used below are not part of the interface.
    auto* target = static_cast<Value*>(value);
    // The layout is computed anew on each call because SetEntry can move segments, which would
    // make stored offsets stale.
    const std::optional<JpegLayout> layout = WalkJpeg(m_file);
    if (!layout)
        return kXmpNotFound;
    if (same(path, kPacketPath) || same(path, kRatingPath)) {
        const std::optional<Bytes> packet = XmpPacket(m_file, *layout);
        if (!packet)
            return kXmpNotFound;
        if (same(path, kPacketPath)) {
            target->SetFileData(*packet);
            return 0;
        }
        const std::optional<std::string> rating = RatingOf(*packet);
        if (!rating)
            return kXmpNotFound;
        target->SetFileText(*rating);
        return 0;
    }
    if (same(path, kThumbnailPath)) {
        std::optional<Bytes> thumbnail = ExifThumbnail(m_file, *layout);
        if (!thumbnail)
            return kXmpNotFound;
        target->SetFileData(std::move(*thumbnail));
        return 0;
    }
    if (same(path, kScanPath) && layout->scanStart) {
        // The data runs from the SOS marker to the end of the file, so it includes the scan header
        // and whatever follows the image.
        target->SetFileData(Bytes(m_file.begin() + static_cast<ptrdiff_t>(*layout->scanStart), m_file.end()));
        return 0;
    }
    return kXmpNotFound;
}

// Only the packet and the rating can be set. The thumbnail and scan paths are readable, but
// setting them answers that nothing is found.
CipResult Document::SetEntry(const char* path, CipXmpValue_i* value)
{
    if (path == nullptr || value == nullptr)
        return kCipNullArgument;
    const auto* given = static_cast<const Value*>(value);
    const std::optional<JpegLayout> layout = WalkJpeg(m_file);
    // Changing needs a walk that reached the scan, whereas GetEntry can still read the packet or
    // thumbnail without one.
    if (!layout || !layout->scanStart)
        return kXmpNotFound;
    if (same(path, kPacketPath)) {
        // A value that holds text also ends here, because its byte data is empty.
        if (given->Data().empty())
            return kCipNullArgument;
        return StorePacket(m_file, *layout, given->Data()) ? 0 : kXmpCannotChange;
    }
    if (same(path, kRatingPath)) {
        if (!given->HasText())
            return kCipNullArgument;
        // A rating can only be changed inside an existing packet. A file without one needs the
        // packet path set first.
        const std::optional<Bytes> packet = XmpPacket(m_file, *layout);
        if (!packet)
            return kXmpNotFound;
        const std::optional<Bytes> changed = WithRating(*packet, given->Text());
        if (!changed)
            return kXmpCannotChange;
        return StorePacket(m_file, *layout, *changed) ? 0 : kXmpCannotChange;
    }
    return kXmpNotFound;
}

CipResult Document::HasEntry(const char* path, uint8_t* present)
{
    if (present == nullptr)
        return kCipNullArgument;
    // The probe lives on the stack, so it takes one reference up front. A balanced AddRef and
    // Release then cannot bring its count to zero and delete it.
    Value probe;
    probe.AddRef();
    *present = GetEntry(path, &probe) == 0 ? 1 : 0;
    return 0;
}

CipResult Document::QueryUpdate(uint8_t* first, uint8_t* notInPlace, uint8_t* third)
{
    if (first != nullptr)
        *first = 0;
    // The size is compared with that at parsing: an edit absorbed by the packet's padding reports
    // 0, while one that grew or shrank the file reports 1.
    if (notInPlace != nullptr)
        *notInPlace = m_file.size() != m_parsedSize ? 1 : 0;
    if (third != nullptr)
        *third = 0;
    return 0;
}

// Without a stream the file goes back to its source from position 0. A given stream is written
// from its current position, and what lies before that is kept.
CipResult Document::SaveTo(CipStream_i* stream)
{
    CipStream_i* target = stream != nullptr ? stream : m_source;
    if (target == nullptr)
        return kCipNullArgument;
    if (stream == nullptr) {
        if (CipResult result = target->SetPosition(0); !CipSucceeded(result))
            return result;
    }
    // The start is taken before writing, as the write moves the position. Starting at 100 with a
    // 5000-byte file, the stream ends up 5100 bytes long.
    int64_t start = 0;
    if (CipResult result = target->GetPosition(&start); !CipSucceeded(result))
        return result;
    if (CipResult result = WriteAll(target, m_file); !CipSucceeded(result))
        return result;
    // A file written back shorter than it was must not keep its old tail.
    return target->SetSize(start + static_cast<int64_t>(m_file.size()));
}

CipResult Parser::ParseStream(CipStream_i* stream, CipXmpDocument_i** document)
{
    if (stream == nullptr || document == nullptr)
        return kCipNullArgument;
    int64_t size = 0;
    if (CipResult result = stream->GetSize(&size); !CipSucceeded(result))
        return result;
    // Checked before allocating, so that a size the stream reports cannot ask for a huge buffer or
    // be cut by the uint32_t cast below.
    if (size < 0 || size > kLargestFile)
        return kCipOutOfMemory;
    Bytes file;
    try {
        file.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kCipOutOfMemory;
    }
    if (CipResult result = stream->SetPosition(0); !CipSucceeded(result))
        return result;
    uint32_t read = 0;
    if (size != 0) {
        if (CipResult result = stream->Read(file.data(), static_cast<uint32_t>(size), &read); !CipSucceeded(result))
            return result;
    }
    // The stream may deliver less than its reported size. Trimming keeps the zero fill of the
    // buffer from passing as file content.
    file.resize(read);
    return HandOut(new (std::nothrow) Document(std::move(file), stream), kIID_CipUnknown_i,
                   reinterpret_cast<void**>(document));
}

}  // namespace probe
