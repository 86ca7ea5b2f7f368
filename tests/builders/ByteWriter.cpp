/*
 * Builds test data in memory and moves whole files between disk and byte vectors. Appends grow one
 * vector and return the writer, so calls chain; patches overwrite bytes already there, so a length
 * or offset can be filled in once known. Multi-byte values go through put, whose shifts readN
 * mirrors, so a value reads back unchanged under the same byte order.
 */
#include "ByteWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qltest {

Bytes readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    // Opened at its end, the stream's position is the file size; a failed tellg gives -1, which
    // must not turn into a huge size_t.
    Bytes bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return {};
    return bytes;
}

std::string readFileText(const std::string& path)
{
    const Bytes bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

ByteWriter& ByteWriter::u8(uint8_t value)
{
    data_.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::u16(uint16_t value)
{
    data_.resize(data_.size() + 2);
    // Room comes first, because put overwrites existing bytes and throws past the end.
    put(data_.size() - 2, value, 2);
    return *this;
}

ByteWriter& ByteWriter::u32(uint32_t value)
{
    data_.resize(data_.size() + 4);
    put(data_.size() - 4, value, 4);
    return *this;
}

ByteWriter& ByteWriter::bytes(const Bytes& data)
{
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), p, p + length);
    return *this;
}

ByteWriter& ByteWriter::text(std::string_view value)
{
    return bytes(value.data(), value.size());
}

ByteWriter& ByteWriter::zeros(size_t count)
{
    data_.resize(data_.size() + count, 0);
    return *this;
}

ByteWriter& ByteWriter::padTo(size_t alignment)
{
    // Counts from the writer's first byte: 13 bytes padded to 4 become 16, while 16 stay 16. The
    // alignment must not be zero.
    while (data_.size() % alignment != 0)
        data_.push_back(0);
    return *this;
}

void ByteWriter::patchU16(size_t at, uint16_t value)
{
    put(at, value, 2);
}

void ByteWriter::patchU32(size_t at, uint32_t value)
{
    put(at, value, 4);
}

void ByteWriter::patchBytes(size_t at, const Bytes& data)
{
    if (at + data.size() > data_.size())
        throw std::out_of_range("ByteWriter patch outside the data");
    std::copy(data.begin(), data.end(), data_.begin() + at);
}

void ByteWriter::put(size_t at, uint32_t value, int width)
{
    if (at + width > data_.size())
        throw std::out_of_range("ByteWriter patch outside the data");
    for (int i = 0; i < width; ++i) {
        // For 0x1234 at width 2, Little shifts by 0 then 8 and stores 34 12; Big stores 12 34.
        const int shift = order_ == Endian::Little ? 8 * i : 8 * (width - 1 - i);
        data_[at + i] = static_cast<uint8_t>(value >> shift);
    }
}

static uint32_t readN(const Bytes& data, size_t at, Endian order, int width)
{
    if (at + width > data.size())
        throw std::out_of_range("read outside the data");
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int shift = order == Endian::Little ? 8 * i : 8 * (width - 1 - i);
        // Widened before the shift, since a byte of 0x80 or more moved up 24 bits would not fit a
        // signed int.
        value |= static_cast<uint32_t>(data[at + i]) << shift;
    }
    return value;
}

uint16_t readU16(const Bytes& data, size_t at, Endian order)
{
    return static_cast<uint16_t>(readN(data, at, order, 2));
}

uint32_t readU32(const Bytes& data, size_t at, Endian order)
{
    return readN(data, at, order, 4);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

bool WriteBytesFile(const std::string& path, const Bytes& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!ok)
        std::perror(path.c_str());
    // Buffered bytes may fail to reach the disk until fclose, so its result counts too. The file
    // is closed even after a short write, whose error is not reported twice.
    if (out && std::fclose(out) != 0 && ok) {
        std::perror(path.c_str());
        return false;
    }
    return ok;
}

}  // namespace qltest
