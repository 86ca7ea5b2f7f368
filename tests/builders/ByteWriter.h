// Appends fixed-width values to a byte vector in a chosen byte order, so that fixtures say what
// they lay out instead of spelling bytes by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qltest {

using Bytes = std::vector<uint8_t>;

// The whole of a file, read in one call (empty when it cannot be read): fixtures read pictures
// of tens of megabytes, which a byte-at-a-time stream iterator reads slowly in a checked build.
Bytes readFileBytes(const std::string& path);
// The same as text, for files compared as strings.
std::string readFileText(const std::string& path);

enum class Endian { Little, Big };

class ByteWriter {
public:
    explicit ByteWriter(Endian order = Endian::Little) : order_(order) {}

    ByteWriter& u8(uint8_t value);
    ByteWriter& u16(uint16_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& bytes(const Bytes& data);
    ByteWriter& bytes(const void* data, size_t length);
    // Text without a terminator; add u8(0) where the format wants one.
    ByteWriter& text(std::string_view value);
    ByteWriter& zeros(size_t count);
    ByteWriter& padTo(size_t alignment);

    void patchU16(size_t at, uint16_t value);
    void patchU32(size_t at, uint32_t value);
    void patchBytes(size_t at, const Bytes& data);

    size_t size() const { return data_.size(); }
    Endian order() const { return order_; }
    const Bytes& data() const { return data_; }
    Bytes take() { return std::move(data_); }

private:
    void put(size_t at, uint32_t value, int width);

    Endian order_;
    Bytes data_;
};

// Reads back what a writer laid out, for tests that check key offsets.
uint16_t readU16(const Bytes& data, size_t at, Endian order);
uint32_t readU32(const Bytes& data, size_t at, Endian order);

Bytes concat(std::initializer_list<Bytes> parts);

// Writes the bytes as the whole of the file at path; a failure is reported on stderr with the
// path (how the fuzz targets' seed writers put their files down).
bool WriteBytesFile(const std::string& path, const Bytes& bytes);

}  // namespace qltest
