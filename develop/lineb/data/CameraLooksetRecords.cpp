// The two camera-side records of Lookset data: the Lookset record of a VK2 maker note (three user
// styles and five preset Lucky tables) and the camera parameter record Params4Camera (one style).
#include <cstring>
#include <new>
#include <vector>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetDebugLog.h"
#include "LooksetForms.h"
#include "LooksetScramble.h"

namespace devlibb {
namespace {

// Vk2LooksetRecord.
constexpr size_t kVk2Size = 49288;
constexpr uint32_t kVk2Version = 0x10000000;
// The areas follow one another without gaps: 8 + 3 * 12 = 44 for the styles, 44 + 3 * 6672 = 20060
// for the presets, 20060 + 5 * 5844 = 49280 for the trailer, whose 8 bytes end the record at
// 49288. A changed size moves everything behind it.
constexpr size_t kVk2Entries = 8;
constexpr size_t kVk2EntrySize = 12;
constexpr size_t kVk2Styles = 44;
constexpr size_t kVk2StyleSize = 6672;
constexpr size_t kVk2Presets = 20060;
constexpr size_t kVk2PresetSize = 5844;
constexpr size_t kVk2Trailer = 49280;

// Offsets inside a style record.
namespace style {
// The items from the caption on are adjacent: 12 + 32 = 44, 44 + 300 = 344, 344 + 240 = 584, 584 +
// 252 = 836, and 836 + 5836 gives the style size 6672.
constexpr size_t kPCsetId = 8;
constexpr size_t kCaption = 12;
constexpr size_t kGamma = 44;
constexpr size_t kLut = 344;
constexpr size_t kContainer = 584;
constexpr size_t kLucky = 836;
}  // namespace style
constexpr size_t kPresetLucky = 8;

// Params4Camera, layout B.
namespace p4b {
// Packed as well: the Lucky table at 2288 plus its 5836 bytes ends at 8124, which is
// kParams4CameraLayoutBSize.
constexpr size_t kLength = 0;
constexpr size_t kPCsetId = 2;
constexpr size_t kCaption = 4;
constexpr size_t kAngel = 36;
constexpr size_t kGamma = 1496;
constexpr size_t kLut = 1796;
constexpr size_t kContainer = 2036;
constexpr size_t kLucky = 2288;
}  // namespace p4b

// Works on the two 2916-byte halves at 4 and 2920 with a seed for each; the table's first 4 bytes
// stay as they are. The loaders call it to unscramble and the record builder calls it to scramble,
// with the same seeds for a style's table.
void ScrambleLucky(uint8_t* table, uint32_t firstSeed, uint32_t secondSeed)
{
    LooksetScramble(table + kLuckyFirstHalf, kLuckyHalfSize, firstSeed);
    LooksetScramble(table + kLuckySecondHalf, kLuckyHalfSize, secondSeed);
}

bool OrderKnown(uint16_t order) { return order == load::kBigEndian || order == load::kLittleEndian; }

// Expects an order that OrderKnown accepted, since any value other than 0x4949 counts as
// big-endian here. On a little-endian host 0x4D4D gives true and 0x4949 gives false.
bool OrderDiffers(uint16_t order)
{
    return (order == load::kLittleEndian) != kQlHostIsLittleEndian;
}

// Converts a VK2 record's words to the other byte order; captions and containers stay.
void SwapVk2Record(uint8_t* r)
{
    // The record size and the version, which the loader compares after this conversion.
    qlSwapEach32(r, 8);
    for (size_t i = 0; i < 3; ++i) {
        uint8_t* entry = r + kVk2Entries + kVk2EntrySize * i;
        qlSwapEach32(entry, 4);
        // Covers bytes 4 to 11 of the entry as 16-bit words, so the selected id at offset 8 is
        // converted too.
        qlSwapEach16(entry + 4, 8);
    }
    for (size_t j = 0; j < 3; ++j) {
        uint8_t* s = r + kVk2Styles + kVk2StyleSize * j;
        qlSwapEach32(s, 4);
        // Bytes 4 to 11 include the id at style::kPCsetId. The range must stop at 12, where the
        // caption text starts.
        qlSwapEach16(s + 4, 8);
        qlSwapEach32(s + style::kGamma, kRdkGammaSize);
        qlSwapEach32(s + style::kLut, kRdkLutSize);
        SwapLuckyTable(s + style::kLucky);
    }
    for (size_t k = 0; k < 5; ++k) {
        uint8_t* p = r + kVk2Presets + kVk2PresetSize * k;
        qlSwapEach32(p, 4);
        qlSwapEach16(p + 4, 4);
        SwapLuckyTable(p + kPresetLucky);
    }
    qlSwapEach32(r + kVk2Trailer, 4);
    qlSwapEach16(r + kVk2Trailer + 4, 4);
}

// Captions and the application-area container are left alone here as well; the container is
// converted later by SetAppAreaContainer, which is told whether the orders differ. Swapping it
// here too would convert it twice.
void SwapParams4CameraB(uint8_t* r)
{
    // The 4 bytes hold two 16-bit values, the length at 0 and the id at 2.
    qlSwapEach16(r + p4b::kLength, 4);
    qlSwapEach16(r + p4b::kAngel, kAngelRegSize);
    qlSwapEach32(r + p4b::kGamma, kRdkGammaSize);
    qlSwapEach32(r + p4b::kLut, kRdkLutSize);
    SwapLuckyTable(r + p4b::kLucky);
}

// Writers of the requested byte order.
struct OrderedWriter {
    uint8_t* out;
    bool bigEndian;
    void U16(size_t at, uint16_t v) const { qlStoreHost16(out + at, Ordered16(v)); }
    // Reads host-order words from a block and stores them in the requested order. An odd last byte
    // would not be written; the callers pass even sizes.
    void Words16(size_t at, const uint8_t* from, size_t bytes) const
    {
        for (size_t i = 0; i + 2 <= bytes; i += 2)
            U16(at + i, qlLoadHost16(from + i));
    }
    void Words32(size_t at, const uint8_t* from, size_t bytes) const
    {
        for (size_t i = 0; i + 4 <= bytes; i += 4)
            qlStoreHost32(out + at + i, Ordered32(qlLoadHost32(from + i)));
    }
    void Lucky(size_t at, const uint8_t* table) const
    {
        // A Lucky table starts with two 16-bit words, followed by 5832 bytes of 32-bit words.
        // Swapping the first 4 bytes as one 32-bit word would also exchange the two values.
        Words16(at, table, 4);
        Words32(at + 4, table + 4, kLuckyTableSize - 4);
    }
    // The two flags are equal exactly when the requested order is not the host's: big-endian
    // wanted on a little-endian host (true, true) or little-endian wanted on a big-endian one
    // (false, false).
    uint16_t Ordered16(uint16_t v) const { return bigEndian == kQlHostIsLittleEndian ? qlSwap16(v) : v; }
    uint32_t Ordered32(uint32_t v) const { return bigEndian == kQlHostIsLittleEndian ? qlSwap32(v) : v; }
};

// The record's first `length` bytes, copied to be unscrambled in place. A source shorter than the
// record would be read past its end: refused like a wrong size (kTooLarge); kNoMemory, with the
// manager's message, when no copy can be made.
uint32_t CopyRecord(const CCodecMng* manager, const char* noMemory, size_t size, const uint8_t* source, size_t length,
                    std::vector<uint8_t>& record)
{
    // A longer source is accepted; the bytes behind the record are ignored.
    if (size < length)
        return lk::kTooLarge;
    try {
        record.assign(source, source + length);
    } catch (const std::bad_alloc&) {
        DebugLog(manager, "%s", noMemory);
        return lk::kNoMemory;
    }
    return lk::kOk;
}

}  // namespace

// Copies the record, unscrambles it, brings it to host order, checks its sizes and version, and
// then stores the items. No Set method runs before the last check has passed, so a refused record
// leaves the blocks already held unchanged.
uint32_t CCodecMng::Vk2MemLoadAndSet(size_t size, const uint8_t* source)
{
    std::vector<uint8_t> record;
    const uint32_t copied =
        CopyRecord(this, "CCodecMng::Vk2MemLoadAndSet(): VK2データ内部展開失敗。", size, source, kVk2Size, record);
    if (copied != lk::kOk)
        return copied;
    uint8_t* r = record.data();
    // Unscrambling comes before the byte swap because the scrambling was applied to the bytes as
    // they are stored in the record. In a style the 3x20 table and the Lucky table are scrambled;
    // the gamma is read as it stands.
    for (size_t j = 0; j < 3; ++j) {
        uint8_t* s = r + kVk2Styles + kVk2StyleSize * j;
        LooksetScramble(s + style::kLut, kRdkLutSize, seed::kRdkLut);
        ScrambleLucky(s + style::kLucky, seed::kLuckyFirstHalf, seed::kLuckySecondHalf);
    }
    // The preset tables have their own pair of seeds, different constants from those of the style
    // tables.
    for (size_t k = 0; k < 5; ++k)
        ScrambleLucky(r + kVk2Presets + kVk2PresetSize * k + kPresetLucky, seed::kPresetLuckyFirstHalf,
                      seed::kPresetLuckySecondHalf);

    const uint16_t order = SourceOrder();
    if (!OrderKnown(order))
        return lk::kBadFunction;
    const bool differs = OrderDiffers(order);
    if (differs)
        SwapVk2Record(r);

    // Read after the conversion, so this also catches a load kind that names the wrong byte order:
    // 49288 is 0x0000C088 and would then read as 0x88C00000.
    if (qlLoadHost32(r) != kVk2Size)
        return lk::kTooLarge;
    if (qlLoadHost32(r + 4) != kVk2Version)
        return lk::kVersion;
    // The trailer, entries, styles and presets each begin with their own size in bytes; one
    // mismatch refuses the whole record.
    bool layout = qlLoadHost32(r + kVk2Trailer) == 8;
    for (size_t i = 0; i < 3; ++i) {
        layout = layout && qlLoadHost32(r + kVk2Entries + kVk2EntrySize * i) == kVk2EntrySize;
        layout = layout && qlLoadHost32(r + kVk2Styles + kVk2StyleSize * i) == kVk2StyleSize;
    }
    for (size_t k = 0; k < 5; ++k)
        layout = layout && qlLoadHost32(r + kVk2Presets + kVk2PresetSize * k) == kVk2PresetSize;
    if (!layout)
        return lk::kBadLayout;

    // The values are in host order by now, hence swap is false. A failure here ends this loop but
    // not the load: the styles and presets are still tried.
    for (int i = 0; i < 3; ++i) {
        if (SetUsersetSelectedID(i, 2, r + kVk2Entries + kVk2EntrySize * size_t(i) + 8, false) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): UsersetSelectedID[%d]設定失敗。", i);
            break;
        }
    }
    // The first failure stops the remaining items and styles, while what was stored before it
    // stays. It is logged and does not reach the return value, which depends on the preset tables
    // below.
    for (int j = 0; j < 3; ++j) {
        const uint8_t* s = r + kVk2Styles + kVk2StyleSize * size_t(j);
        if (SetRdkGamma(j, kRdkGammaSize, s + style::kGamma, false) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): Gamma情報[%d]設定失敗。", j);
            break;
        }
        if (SetRdkLut(j, kRdkLutSize, s + style::kLut, false) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): 3x20情報[%d]設定失敗。", j);
            break;
        }
        // The style tables take the numbers 6 to 8, behind the presets' 0 to 4; number 5 is not
        // set by this loader.
        if (SetLuckyTbl(j + 6, kLuckyTableSize, s + style::kLucky, false) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): LuckyTBL[%d]設定失敗。", j + 6);
            break;
        }
        // The container is the one item still in the record's byte order, so it is passed with
        // differs instead of false.
        if (SetAppAreaContainer(j, kAppAreaSize, s + style::kContainer, differs) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): AppArea[%d]設定失敗。", j);
            break;
        }
        if (SetAppAreaCaption(j, kCaptionSize, s + style::kCaption) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): Caption[%d]設定失敗。", j);
            break;
        }
        if (SetPCsetSelectedID(j, 2, s + style::kPCsetId, false) != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): 基になるLookset[%d]設定失敗。", j);
            break;
        }
    }
    // Unlike the loops above, a failure here is returned to the caller. Items already stored are
    // not taken back.
    for (int k = 0; k < 5; ++k) {
        uint32_t code = SetLuckyTbl(k, kLuckyTableSize, r + kVk2Presets + kVk2PresetSize * size_t(k) + kPresetLucky, false);
        if (code != lk::kOk) {
            DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): LuckyTBL[%d]設定失敗。", k);
            return code;
        }
    }
    return lk::kOk;
}

// Reads the record at the layout B offsets and stores its items as style 0, the style that
// GetParams4CameraEndianChg builds from. SetModelId is not called here, and the builder refuses to
// work without a model id.
uint32_t CCodecMng::Params4CameraMemLoadAndSet(size_t size, const uint8_t* source)
{
    std::vector<uint8_t> record;
    const uint32_t copied = CopyRecord(this, "CCodecMng::Params4CameraMemLoadAndSet(): データ内部展開失敗。", size,
                                       source, kParams4CameraLayoutBSize, record);
    if (copied != lk::kOk)
        return copied;
    uint8_t* r = record.data();
    // As in the VK2 loader, unscrambling has to precede the swap.
    LooksetScramble(r + p4b::kLut, kRdkLutSize, seed::kRdkLut);
    ScrambleLucky(r + p4b::kLucky, seed::kLuckyFirstHalf, seed::kLuckySecondHalf);
    const uint16_t order = SourceOrder();
    if (!OrderKnown(order))
        return lk::kBadFunction;
    const bool differs = OrderDiffers(order);
    if (differs)
        SwapParams4CameraB(r);

    // Every failure from here on is returned at once, and the items stored before it remain in the
    // manager.
    uint32_t code = SetAppAreaCaption(0, kCaptionSize, r + p4b::kCaption);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): Caption設定失敗。");
        return code;
    }
    code = SetPCsetSelectedID(0, 2, r + p4b::kPCsetId, false);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): PCsetSelectedID設定失敗。");
        return code;
    }
    code = SetAngelReg(kAngelRegSize, r + p4b::kAngel, false);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): AngelReg設定失敗。");
        return code;
    }
    code = SetRdkGamma(0, kRdkGammaSize, r + p4b::kGamma, false);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): Gamma設定失敗。");
        return code;
    }
    code = SetRdkLut(0, kRdkLutSize, r + p4b::kLut, false);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): RdkMtrix設定失敗。");
        return code;
    }
    code = SetLuckyTbl(0, kLuckyTableSize, r + p4b::kLucky, false);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Params4CaemraMemLoadAndSet(): LuckyTbl設定失敗。");
        return code;
    }
    code = SetAppAreaContainer(0, kAppAreaSize, r + p4b::kContainer, differs);
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::Vk2MemLoadAndSet(): AppArea[%d]設定失敗。", 0);
        return code;
    }
    return lk::kOk;
}

// Collects the blocks of the first style, picks the layout by model id, writes the words in the
// requested order and scrambles last. The length is set on success alone; on an error neither it
// nor the output buffer is touched.
uint32_t CCodecMng::GetParams4CameraEndianChg(uint32_t* length, void* out, bool cameraOrder) const
{
    const QLEBlock* model = Slot(slot::kModelId);
    if (model == nullptr) {
        DebugLog(this, "CCodecMng::GetParams4CameraEndianChg(): 機種情報なし。");
        return lk::kNotRegistered;
    }
    struct Needed {
        int slotIndex;
        const char* message;
    };
    const Needed needed[] = {
        {slot::kAppAreaCaption, "CCodecMng::GetParams4CameraEndianChg(): Caption情報なし。"},
        {slot::kRdkGamma, "CCodecMng::GetParams4CameraEndianChg(): RDK GAMMA情報なし。"},
        {slot::kRdkLut, "CCodecMng::GetParams4CameraEndianChg(): RDK LUT情報なし。"},
        {slot::kLuckyTable, "CCodecMng::GetParams4CameraEndianChg(): Lucky情報なし。"},
        {slot::kAngelReg, "CCodecMng::GetParams4CameraEndianChg(): Angel情報なし。"},
    };
    // An empty block counts as missing, because the copies below take fixed sizes from the data
    // whatever the block's size says.
    for (const Needed& n : needed) {
        const QLEBlock* block = Slot(n.slotIndex);
        if (block == nullptr || block->size == 0) {
            DebugLog(this, "%s", n.message);
            return lk::kNotRegistered;
        }
    }
    const QLEBlock* pcset = Slot(slot::kPCsetSelectedId);
    if (pcset == nullptr)
        return lk::kNotRegistered;

    const QLEBlock* caption = Slot(slot::kAppAreaCaption);
    const QLEBlock* gamma = Slot(slot::kRdkGamma);
    const QLEBlock* lut = Slot(slot::kRdkLut);
    const QLEBlock* lucky = Slot(slot::kLuckyTable);
    const QLEBlock* angel = Slot(slot::kAngelReg);
    // May be null: the application area is optional, unlike the blocks checked above.
    const QLEBlock* appArea = Slot(slot::kAppArea);

    const uint32_t modelId = qlLoadHost32(model->data.data());
    // These two model ids select layout B; any other id gets layout A.
    const bool layoutB = modelId == 0x80000213u || modelId == 0x80000232u;
    // Without an application-area block a layout-A record still gets the usual 252-byte place,
    // left zero as layout B leaves it.
    const size_t a = appArea != nullptr ? appArea->size : kAppAreaSize;
    // 7876 is the sum of layout A's other parts: 40 + 1460 + 300 + 240 + 5836. With the usual
    // 252-byte area the record has 8128 bytes, 4 more than layout B.
    const size_t recordLength = layoutB ? kParams4CameraLayoutBSize : a + 7876;

    auto* bytes = static_cast<uint8_t*>(out);
    // Has to come before the writes, as places that get no data must read as zero.
    std::memset(bytes, 0, recordLength);
    OrderedWriter w{bytes, cameraOrder};
    uint8_t container[kAppAreaSize];
    if (appArea != nullptr)
        BuildAppAreaContainer(appArea->data.data(), kAppAreaTextSize, cameraOrder ? true : !kQlHostIsLittleEndian,
                              container);

    // The length, id and caption have the same places in both layouts, which part at offset 36.
    w.U16(0, uint16_t(recordLength));
    w.Words16(2, pcset->data.data(), 2);
    std::memcpy(bytes + 4, caption->data.data(), kCaptionSize);
    size_t angelAt, gammaAt, lutAt, luckyAt;
    if (layoutB) {
        angelAt = p4b::kAngel;
        gammaAt = p4b::kGamma;
        lutAt = p4b::kLut;
        luckyAt = p4b::kLucky;
        if (appArea != nullptr)
            std::memcpy(bytes + p4b::kContainer, container, kAppAreaSize);
    } else {
        // Layout A inserts two 16-bit values before the container: 40, equal to the offset where
        // the container is placed, and the container's size.
        w.U16(36, 40);
        w.U16(38, uint16_t(a));
        // A block smaller than 252 bytes cuts the container to its own size, so that it does not
        // run into the Angel data at 40 + a.
        if (appArea != nullptr)
            std::memcpy(bytes + 40, container, a < kAppAreaSize ? a : kAppAreaSize);
        // Each offset is the previous one plus that item's size. For a = 252 they are 292, 1752,
        // 2052 and 2292.
        angelAt = 40 + a;
        gammaAt = 1500 + a;
        lutAt = 1800 + a;
        luckyAt = 2040 + a;
    }
    // The word widths must match those in SwapParams4CameraB: 16 bits for Angel, 32 bits for the
    // gamma and the 3x20 table.
    w.Words16(angelAt, angel->data.data(), kAngelRegSize);
    w.Words32(gammaAt, gamma->data.data(), kRdkGammaSize);
    w.Words32(lutAt, lut->data.data(), kRdkLutSize);
    w.Lucky(luckyAt, lucky->data.data());
    // Scrambling runs over the finished bytes in the output, the reverse of the loader's
    // unscramble-then-swap, and leaves the manager's blocks in clear form.
    LooksetScramble(bytes + lutAt, kRdkLutSize, seed::kRdkLut);
    ScrambleLucky(bytes + luckyAt, seed::kLuckyFirstHalf, seed::kLuckySecondHalf);

    // The log and the written file receive the record as handed out, with the tables scrambled.
    DebugDump(this, 0, bytes, recordLength, "カメラ送信情報");
    DebugWriteFile(this, "Params4Camera", bytes, recordLength);
    *length = uint32_t(recordLength);
    return lk::kOk;
}

}  // namespace devlibb
