/*
 * Lays out lookset data in plain form and then has the caller's routine scramble selected areas in
 * place. Scrambling comes last because it works on the bytes in their final order, and it leaves
 * sizes unchanged. The record builders share the small helpers for counted words, padded text,
 * containers and tables, and their fixed scramble offsets rely on each of these having its
 * expected size.
 */
#include "LooksetFiles.h"

namespace qltest {
namespace {

void words32(ByteWriter& w, size_t count, uint32_t first)
{
    for (size_t i = 0; i < count; ++i)
        w.u32(first + uint32_t(i));
}

// Longer text is cut at size and shorter text is filled with zeros; text of exactly size bytes
// gets no terminator.
void fixedText(ByteWriter& w, const std::string& text, size_t size)
{
    Bytes bytes(size, 0);
    for (size_t i = 0; i < text.size() && i < size; ++i)
        bytes[i] = uint8_t(text[i]);
    w.bytes(bytes);
}

void scrambleLucky(Bytes& data, size_t at, const LooksetScrambler& scramble, LooksetArea first, LooksetArea second)
{
    // The two id words stay plain. The 1458 words after them take 5832 bytes, so each half is 2916
    // bytes, or 729 words.
    scramble(data.data() + at + 4, 2916, first);
    scramble(data.data() + at + 4 + 2916, 2916, second);
}

}  // namespace

Bytes qleFile(const std::vector<QleBlock>& blocks, const LooksetScrambler& scramble, uint16_t major,
              uint16_t minor)
{
    ByteWriter list(Endian::Big);
    for (const QleBlock& block : blocks) {
        list.u16(block.id).u16(block.elementType).u32(uint32_t(block.data.size()));
        list.bytes(block.data);
    }
    Bytes data = list.take();
    scramble(data.data(), data.size(), LooksetArea::QleData);
    ByteWriter file(Endian::Big);
    file.u16(major).u16(minor).text("QLP").u8(0).u32(uint32_t(data.size())).bytes(data);
    return file.take();
}

Bytes appAreaContainer(const std::string& text, Endian order, size_t textSize, size_t total)
{
    ByteWriter w(order);
    w.u16(0x2001).u16(2).u32(uint32_t(textSize));
    fixedText(w, text, textSize);
    w.u16(0x2FFF).u16(0xFFFF).u32(0);
    // With the default sizes, 8 + 64 + 8 = 80 bytes are written and 172 zeros follow. Contents
    // beyond total are kept, not cut.
    w.zeros(total > w.size() ? total - w.size() : 0);
    return w.take();
}

Bytes luckyTable(Endian order, uint16_t id1, uint16_t id2, uint32_t first)
{
    ByteWriter w(order);
    w.u16(id1).u16(id2);
    words32(w, 1458, first);
    return w.take();
}

Bytes vk2LooksetRecord(Endian order, const std::vector<Vk2Style>& styles, const LooksetScrambler& scramble,
                       uint32_t presetLuckyFirst)
{
    ByteWriter w(order);
    w.u32(49288).u32(0x10000000);
    for (size_t i = 0; i < 3; ++i) {
        uint16_t id = i < styles.size() ? styles[i].userSetSelectedId : 0;
        w.u32(12).u16(0).u16(0).u16(id).u16(0);
    }
    std::vector<size_t> styleAt, presetAt;
    for (size_t j = 0; j < 3; ++j) {
        // Missing styles are filled with the defaults, and styles after the third are ignored.
        Vk2Style s = j < styles.size() ? styles[j] : Vk2Style{};
        styleAt.push_back(w.size());
        w.u32(6672).u16(0).u16(0).u16(s.pcSetSelectedId).u16(0);
        fixedText(w, s.caption, 32);
        words32(w, 75, s.gammaFirst);
        words32(w, 60, s.lutFirst);
        // The text area grows with texts over 64 bytes, but the container stays at 252 bytes only
        // up to 236 bytes of text (236 + 16); the offsets below need that.
        w.bytes(appAreaContainer(s.appAreaText, order, s.appAreaText.size() > 64 ? s.appAreaText.size() : 64,
                                 252));
        w.bytes(luckyTable(order, 1, 1, s.luckyFirst));
    }
    for (size_t k = 0; k < 5; ++k) {
        presetAt.push_back(w.size());
        w.u32(5844).u16(0).u16(0);
        w.bytes(luckyTable(order, uint16_t(k + 1), uint16_t(k + 1), presetLuckyFirst + 0x10000u * uint32_t(k)));
    }
    w.u32(8).u16(0).u16(0);
    Bytes data = w.take();
    // The parts add up to 8 + 3 * 12 + 3 * 6672 + 5 * 5844 + 8 = 49288, so with containers of 252
    // bytes this changes nothing.
    data.resize(49288, 0);
    for (size_t at : styleAt) {
        scramble(data.data() + at + 344, 240, LooksetArea::RdkLut);
        scrambleLucky(data, at + 836, scramble, LooksetArea::LuckyFirstHalf, LooksetArea::LuckySecondHalf);
    }
    for (size_t at : presetAt)
        scrambleLucky(data, at + 8, scramble, LooksetArea::PresetFirstHalf, LooksetArea::PresetSecondHalf);
    return data;
}

Bytes params4CameraRecord(Endian order, const Vk2Style& s, uint16_t angelFirst, const LooksetScrambler& scramble)
{
    ByteWriter w(order);
    w.u16(8124).u16(s.pcSetSelectedId);
    fixedText(w, s.caption, 32);
    for (uint16_t i = 0; i < 730; ++i)
        w.u16(uint16_t(angelFirst + i));
    words32(w, 75, s.gammaFirst);
    words32(w, 60, s.lutFirst);
    w.bytes(appAreaContainer(s.appAreaText, order));
    w.bytes(luckyTable(order, 1, 2, s.luckyFirst));
    Bytes data = w.take();
    // The LUT follows 4 + 32 + 1460 + 300 = 1796 bytes; adding its 240 bytes and the 252-byte
    // container gives 2288 for the Lucky table.
    scramble(data.data() + 1796, 240, LooksetArea::RdkLut);
    scrambleLucky(data, 2288, scramble, LooksetArea::LuckyFirstHalf, LooksetArea::LuckySecondHalf);
    return data;
}

}  // namespace qltest
