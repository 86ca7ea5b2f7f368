/*
 * Serialises a tree of TIFF directories, built through chained calls, into bytes of either byte
 * order. The builder methods only collect entries; nothing has a position until buildTiff writes
 * the header and hands the root to TiffLayout. That reserves each directory's table, appends data
 * and child directories behind it, and patches their offsets back in. Entries are written in the
 * order they were added, not sorted, so a caller who wants the ascending tags TIFF asks for must
 * add them that way.
 */
#include "TiffWriter.h"

#include <algorithm>
#include <stdexcept>

namespace qltest {

// One directory entry before layout; the kind decides which fields count. Value and DataOffset use
// the value bytes, Raw uses rawValue, and SubIfd and MakerNote use the child.
struct TiffIfd::Entry {
    enum class Kind { Value, Raw, SubIfd, MakerNote, DataOffset };
    Kind kind = Kind::Value;
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    // Values in little-endian units of unitSize bytes, turned to the file's order when written.
    Bytes value;
    int unitSize = 1;
    uint32_t rawValue = 0;
    // Copies of a directory share this child. That works because it is itself a copy made when the
    // entry was added, and nothing here changes it afterwards.
    std::shared_ptr<TiffIfd> child;
    std::optional<uint32_t> movedFrom;
};

// Defined here rather than in the header because constructing and destroying the entries needs the
// complete Entry type.
TiffIfd::TiffIfd() = default;
TiffIfd::~TiffIfd() = default;

// The following directory is uniquely owned, so it has to be cloned, which recurses down the whole
// chain.
TiffIfd::TiffIfd(const TiffIfd& other) : entries_(other.entries_)
{
    if (other.next_)
        next_ = std::make_unique<TiffIfd>(*other.next_);
}

TiffIfd& TiffIfd::operator=(const TiffIfd& other)
{
    if (this != &other) {
        entries_ = other.entries_;
        next_ = other.next_ ? std::make_unique<TiffIfd>(*other.next_) : nullptr;
    }
    return *this;
}

size_t TiffIfd::entryCount() const
{
    return entries_.size();
}

static Bytes littleUnits(const std::vector<uint32_t>& values, int unitSize)
{
    ByteWriter w(Endian::Little);
    for (uint32_t v : values) {
        if (unitSize == 2)
            w.u16(static_cast<uint16_t>(v));
        else
            w.u32(v);
    }
    return w.take();
}

TiffIfd& TiffIfd::ascii(uint16_t tag, std::string_view value)
{
    Bytes data(value.begin(), value.end());
    data.push_back(0);
    Entry e;
    e.tag = tag;
    e.type = kTiffAscii;
    // The count includes the closing zero byte, so a three-letter text has count 4 and still fits
    // inside the entry.
    e.count = static_cast<uint32_t>(data.size());
    e.value = std::move(data);
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::shorts(uint16_t tag, const std::vector<uint16_t>& values)
{
    Entry e;
    e.tag = tag;
    e.type = kTiffShort;
    e.count = static_cast<uint32_t>(values.size());
    e.value = littleUnits(std::vector<uint32_t>(values.begin(), values.end()), 2);
    e.unitSize = 2;
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::longs(uint16_t tag, const std::vector<uint32_t>& values)
{
    Entry e;
    e.tag = tag;
    e.type = kTiffLong;
    e.count = static_cast<uint32_t>(values.size());
    e.value = littleUnits(values, 4);
    e.unitSize = 4;
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::rational(uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    return rationals(tag, {{numerator, denominator}});
}

TiffIfd& TiffIfd::rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values)
{
    std::vector<uint32_t> words;
    for (auto [n, d] : values) {
        words.push_back(n);
        words.push_back(d);
    }
    Entry e;
    e.tag = tag;
    e.type = kTiffRational;
    // The count is of fractions, each two 32-bit words. The unit stays at 4 bytes so that
    // numerator and denominator are byte-swapped separately.
    e.count = static_cast<uint32_t>(values.size());
    e.value = littleUnits(words, 4);
    e.unitSize = 4;
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::srational(uint16_t tag, int32_t numerator, int32_t denominator)
{
    // The bits of negative numbers pass through unchanged, -1 as 0xFFFFFFFF; only the type, set on
    // the entry just added, marks them as signed.
    rationals(tag, {{static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator)}});
    entries_.back().type = kTiffSRational;
    return *this;
}

TiffIfd& TiffIfd::undefined(uint16_t tag, Bytes data)
{
    Entry e;
    e.tag = tag;
    e.type = kTiffUndefined;
    e.count = static_cast<uint32_t>(data.size());
    e.value = std::move(data);
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::byteValues(uint16_t tag, Bytes data)
{
    undefined(tag, std::move(data));
    entries_.back().type = kTiffByte;
    return *this;
}

// Count and value field go to the file exactly as given, so a test can write an entry that points
// anywhere or claims any length.
TiffIfd& TiffIfd::rawEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField)
{
    Entry e;
    e.kind = Entry::Kind::Raw;
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.rawValue = valueField;
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::subIfd(uint16_t pointerTag, const TiffIfd& child)
{
    Entry e;
    e.kind = Entry::Kind::SubIfd;
    e.tag = pointerTag;
    e.type = kTiffLong;
    e.count = 1;
    e.child = std::make_shared<TiffIfd>(child);
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::makerNote(const TiffIfd& note, std::optional<uint32_t> movedFrom)
{
    // No count is set here, since the note's length is known only once it has been laid out.
    Entry e;
    e.kind = Entry::Kind::MakerNote;
    e.tag = 37500;
    e.type = kTiffUndefined;
    e.child = std::make_shared<TiffIfd>(note);
    e.movedFrom = movedFrom;
    entries_.push_back(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::dataBlock(uint16_t offsetTag, uint16_t lengthTag, Bytes data, uint16_t type)
{
    // The length is read before the data is moved into the offset entry, which would leave nothing
    // to measure.
    const auto length = static_cast<uint32_t>(data.size());
    Entry offset;
    offset.kind = Entry::Kind::DataOffset;
    offset.tag = offsetTag;
    offset.type = type;
    offset.count = 1;
    offset.value = std::move(data);
    entries_.push_back(std::move(offset));
    if (type == kTiffShort)
        shorts(lengthTag, {static_cast<uint16_t>(length)});
    else
        longs(lengthTag, {length});
    return *this;
}

TiffIfd& TiffIfd::next(const TiffIfd& ifd)
{
    // The directory is copied, and a second call replaces the first one.
    next_ = std::make_unique<TiffIfd>(ifd);
    return *this;
}

// Lays IFDs out depth first: entries, then each entry's out-of-line data or sub-structure, then
// the next IFD. `bias` is added to every offset written, for maker notes that pretend to live
// elsewhere.
class TiffLayout {
public:
    explicit TiffLayout(ByteWriter& w) : w_(w) {}

    // Returns the real position in the output, without the bias; callers add the bias themselves
    // when they store it as an offset.
    uint32_t write(const TiffIfd& ifd, int64_t bias)
    {
        w_.padTo(2);
        const auto position = static_cast<uint32_t>(w_.size());
        const size_t n = ifd.entries_.size();
        w_.u16(static_cast<uint16_t>(n));
        const size_t entries = w_.size();
        // The table is reserved as zeros and patched later, because data offsets are unknown until
        // the data is appended. The extra 4 bytes are the link to the next directory, and zero
        // there ends the chain. Two entries take 2 + 24 + 4 = 30 bytes.
        w_.zeros(12 * n + 4);
        const size_t nextLink = entries + 12 * n;
        for (size_t i = 0; i < n; ++i)
            writeEntry(ifd.entries_[i], entries + 12 * i, bias);
        if (ifd.next_) {
            const uint32_t next = write(*ifd.next_, bias);
            w_.patchU32(nextLink, static_cast<uint32_t>(next + bias));
        }
        return position;
    }

private:
    using Entry = TiffIfd::Entry;

    Bytes fileOrder(const Entry& e) const
    {
        Bytes out = e.value;
        // Bytes are reversed within each unit, so the order of the values stays the same;
        // single-byte data is left alone.
        if (w_.order() == Endian::Big && e.unitSize > 1) {
            for (size_t i = 0; i + e.unitSize <= out.size(); i += e.unitSize)
                std::reverse(out.begin() + i, out.begin() + i + e.unitSize);
        }
        return out;
    }

    uint32_t appendData(const Bytes& data)
    {
        w_.padTo(2);
        const auto at = static_cast<uint32_t>(w_.size());
        w_.bytes(data);
        return at;
    }

    void writeEntry(const Entry& e, size_t at, int64_t bias)
    {
        w_.patchU16(at, e.tag);
        w_.patchU16(at + 2, e.type);
        switch (e.kind) {
        case Entry::Kind::Value: {
            w_.patchU32(at + 4, e.count);
            const Bytes data = fileOrder(e);
            // Up to 4 bytes sit in the entry itself, at the front of the field with zeros behind:
            // two shorts fit, three need 6 bytes and go out of line.
            if (data.size() <= 4) {
                w_.patchBytes(at + 8, data);
            } else {
                const uint32_t offset = appendData(data);
                w_.patchU32(at + 8, static_cast<uint32_t>(offset + bias));
            }
            break;
        }
        case Entry::Kind::Raw:
            w_.patchU32(at + 4, e.count);
            w_.patchU32(at + 8, e.rawValue);
            break;
        case Entry::Kind::SubIfd: {
            w_.patchU32(at + 4, 1);
            const uint32_t offset = write(*e.child, bias);
            w_.patchU32(at + 8, static_cast<uint32_t>(offset + bias));
            break;
        }
        case Entry::Kind::MakerNote: {
            // Aligning before taking the start makes it equal to where write puts the directory;
            // otherwise the bias and the length would be off by the padding byte.
            w_.padTo(2);
            const auto start = static_cast<uint32_t>(w_.size());
            // A note at 500 said to come from 900 gets a bias of 400, so data at 540 is recorded
            // as 940. An unmoved note keeps the enclosing bias.
            const int64_t noteBias = e.movedFrom ? int64_t(*e.movedFrom) - int64_t(start) : bias;
            write(*e.child, noteBias);
            // A moved note ends with eight bytes shaped like a TIFF header that give its former
            // offset. They are written before the length is patched and so count as part of the
            // note.
            if (e.movedFrom) {
                w_.text(w_.order() == Endian::Little ? "II" : "MM");
                w_.u16(42);
                w_.u32(*e.movedFrom);
            }
            w_.patchU32(at + 4, static_cast<uint32_t>(w_.size() - start));
            // The pointer to the note uses the enclosing bias, not the note's own, so the note is
            // still found where it really lies.
            w_.patchU32(at + 8, static_cast<uint32_t>(start + bias));
            break;
        }
        case Entry::Kind::DataOffset: {
            w_.patchU32(at + 4, 1);
            // The block is placed out of line even when it is 4 bytes or shorter, and its bytes
            // are not turned to the file's order. With type SHORT the offset must fit in 16 bits.
            const uint32_t offset = appendData(e.value);
            if (e.type == kTiffShort)
                w_.patchU16(at + 8, static_cast<uint16_t>(offset + bias));
            else
                w_.patchU32(at + 8, static_cast<uint32_t>(offset + bias));
            break;
        }
        }
    }

    ByteWriter& w_;
};

Bytes buildTiff(const TiffIfd& ifd0, const TiffOptions& options)
{
    // A smaller offset would overlap the 8-byte header, and an odd one would be moved by the
    // alignment in write, so the header would no longer point at the directory.
    if (options.ifd0Offset < 8 || options.ifd0Offset % 2 != 0)
        throw std::invalid_argument("IFD0 lies at an even offset after the header");
    ByteWriter w(options.order);
    w.text(options.order == Endian::Little ? "II" : "MM");
    w.u16(42);
    w.u32(options.ifd0Offset);
    w.zeros(options.ifd0Offset - 8);
    TiffLayout(w).write(ifd0, 0);
    return w.take();
}

Bytes exifBlock(const TiffIfd& ifd0, const TiffOptions& options, std::string_view identifier)
{
    ByteWriter w;
    // The first four characters of the identifier and two zero bytes make a six-byte prefix. The
    // TIFF is built by its own writer, so its offsets count from the TIFF header and not from this
    // prefix.
    w.text(identifier.substr(0, 4)).u8(0).u8(0);
    w.bytes(buildTiff(ifd0, options));
    return w.take();
}

}  // namespace qltest
