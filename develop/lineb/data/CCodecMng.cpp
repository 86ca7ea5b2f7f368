/*
 * Holds the parts of one look set (model id, captions, application text, gamma and LUT tables,
 * register data, work data) as separately owned blocks in numbered slots, and hands out copies of
 * them. CreateLooksetManager builds the manager and loads a source into it through LoadAndSet,
 * GetLooksetData picks a getter from a packed data id, and FreeLooksetManager ends its life.
 * Setters obtain their block through Ensure and change byte order while storing; when they refuse
 * their input they drop the slot, so a later getter reports kNotRegistered instead of a blank or
 * half-written block. Getters leave the stored blocks untouched and write into a buffer the caller
 * must have made large enough, since no buffer size is passed in.
 */
#include "CCodecMng.h"

#include <cstring>
#include <new>

#include "LooksetByteOrder.h"
#include "LooksetDebugLog.h"
#include "LooksetForms.h"
#include "QleBlocks.h"

namespace devlibb {
namespace {

// Copies a text up to its zero, never more than capacity bytes, and pads with zeros up to
// length.
void CopyText(uint8_t* to, const void* text, uint32_t length)
{
    const auto* from = static_cast<const uint8_t*>(text);
    // The search for the zero is bounded by length, so the text needs no terminator. A null text
    // counts as empty and only the padding is written.
    size_t n = from == nullptr ? 0 : strnlen(reinterpret_cast<const char*>(from), length);
    std::memcpy(to, from, n);
    std::memset(to + n, 0, length - n);
}

// Per-style blocks: sub ids 0 and 33 select index 0, 34 index 1, 35 index 2.
int StyleIndex(int subId)
{
    if (subId == 0 || subId == 33)
        return 0;
    if (subId == 34 || subId == 35)
        return subId - 33;
    return -1;
}

}  // namespace

// Returns the block in a slot, creating it zero-filled on first use. The id, type, size and
// capacity arguments matter only at creation: an occupied slot comes back as it is, with its old
// contents and size. The result is null only when memory runs out, and the slot keeps ownership of
// the block.
QLEBlock* CCodecMng::Ensure(int slotIndex, uint16_t id, uint16_t type, uint32_t size, size_t capacity)
{
    auto& held = m_slots[size_t(slotIndex)];
    if (!held) {
        try {
            // The block is completed in a local pointer and moved in last, so an allocation that
            // throws halfway leaves the slot empty rather than holding a block without its data.
            auto block = std::make_unique<QLEBlock>();
            block->id = id;
            block->elementType = type;
            block->size = size;
            block->data.assign(capacity, 0);
            held = std::move(block);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return held.get();
}

// Spreads a block description into the arguments of Ensure. The kind argument is used four times,
// so pass a plain constant and no expression with side effects.
#define ENSURE(slotIndex, kind) Ensure(slotIndex, kind.id, kind.elementType, kind.size, kind.capacity)

uint32_t CCodecMng::SetModelId(uint32_t length, const void* data, bool swap)
{
    QLEBlock* block = ENSURE(slot::kModelId, kModelIdBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetModelId(): ModelIdバッファ取得失敗");
        return lk::kNoMemory;
    }
    // The length is tested after Ensure has created the block, so the refusal has to drop the slot
    // again; otherwise GetModelId would find a zero-filled block and report it as a model id.
    if (length != 4) {
        DebugLog(this, "CCodecMng::SetModelId: SetModelId設定失敗");
        Drop(slot::kModelId);
        return lk::kBadSize;
    }
    uint32_t value = qlLoadHost32(static_cast<const uint8_t*>(data));
    qlStoreHost32(block->data.data(), swap ? qlSwap32(value) : value);
    return lk::kOk;
}

uint32_t CCodecMng::SetAppAreaCaption(int index, uint32_t length, const void* text)
{
    QLEBlock* block = ENSURE(slot::kAppAreaCaption + index, kCaptionBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetAppAreaCaption(%d,x,x): キャプションバッファ取得失敗", index);
        return lk::kNoMemory;
    }
    if (length > kCaptionSize) {
        DebugLog(this, "CCodecMng::SetAppAreaCaption: [%d]キャプション設定失敗", index);
        Drop(slot::kAppAreaCaption + index);
        return lk::kBadSize;
    }
    CopyText(block->data.data(), text, length);
    // The size is the full caption field, whatever the length of the text; GetAppAreaCaption
    // reports this number.
    block->size = kCaptionSize;
    return lk::kOk;
}

// The last parameter, the swap flag, is unnamed because text bytes have no byte order. It keeps
// the signature in line with the other setters.
uint32_t CCodecMng::SetAppArea(int index, uint32_t functionId, uint32_t length, const void* text, bool)
{
    QLEBlock* block = ENSURE(slot::kAppArea + index, kAppAreaBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetAppArea(): m_AppAreaバッファ取得失敗");
        return lk::kNoMemory;
    }
    uint32_t code = lk::kOk;
    // The function id is judged before the length, so input that is wrong in both gives
    // kBadFunction.
    if (functionId != kAppAreaTextFunction)
        code = lk::kBadFunction;
    else if (length > kAppAreaTextSize)
        code = lk::kBadSize;
    if (code != lk::kOk) {
        DebugLog(this, "CCodecMng::m_pAppArea: SetAppArea設定失敗 inAppAreaFuncID=%d", int(functionId));
        Drop(slot::kAppArea + index);
        return code;
    }
    CopyText(block->data.data(), text, length);
    return lk::kOk;
}

// Walks a chain of entries, each an 8-byte header (16-bit id at 0, 32-bit size at 4) followed
// directly by size bytes of data. Entries with id 0x2001 go to SetAppArea, other ids are stepped
// over, and id 0x2FFF or 0 ends the walk. A container of 20 bytes with a 4-byte text has its text
// at 8 to 11 and the next header at 12 to 19. A result of kOk does not prove that a text was
// stored, because a chain without 0x2001 also ends that way.
uint32_t CCodecMng::SetAppAreaContainer(int index, uint32_t length, const void* container, bool swap)
{
    const auto* bytes = static_cast<const uint8_t*>(container);
    size_t at = 0;
    // A walk never reads past the container: a header or a text that would cross its end stops
    // the walk as if the end marker stood there.
    while (at + 8 <= length) {
        uint16_t id = qlLoadHost16(bytes + at);
        uint32_t size = qlLoadHost32(bytes + at + 4);
        if (swap) {
            id = qlSwap16(id);
            size = qlSwap32(size);
        }
        at += 8;
        if (id == 0x2FFF || id == 0)
            return lk::kOk;
        // The loop condition guarantees that at is no greater than length here, so the subtraction
        // cannot wrap. Comparing at + size with length instead could overflow where size_t has 32
        // bits.
        if (size > length - at)
            return lk::kOk;
        if (id == 0x2001) {
            std::vector<uint8_t> text;
            try {
                text.assign(bytes + at, bytes + at + size);
            } catch (const std::bad_alloc&) {
                return lk::kNoMemory;
            }
            // A second 0x2001 entry writes into the same slot as the first. A text longer than
            // kAppAreaTextSize ends the walk with kBadSize, and the entries behind it are not
            // looked at.
            uint32_t code = SetAppArea(index, kAppAreaTextFunction, size, text.data(), swap);
            if (code != lk::kOk)
                return code;
        }
        at += size;
    }
    return lk::kOk;
}

uint32_t CCodecMng::SetUsersetSelectedID(int index, uint32_t length, const void* data, bool swap)
{
    return SetSelectedID(slot::kUsersetSelectedId + index, ENSURE(slot::kUsersetSelectedId + index, kUsersetBlock),
                         "UsersetSelectedID", index, length, data, swap);
}

uint32_t CCodecMng::SetPCsetSelectedID(int index, uint32_t length, const void* data, bool swap)
{
    return SetSelectedID(slot::kPCsetSelectedId + index, ENSURE(slot::kPCsetSelectedId + index, kPCsetBlock),
                         "PCsetSelectedID", index, length, data, swap);
}

// Shared tail of the two selected-id setters. It takes the slot index beside the block because a
// refusal must drop the slot, and the block may be null when Ensure ran out of memory.
uint32_t CCodecMng::SetSelectedID(int slotIndex, QLEBlock* block, const char* name, int index, uint32_t length,
                                  const void* data, bool swap)
{
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::Set%s(): %s[ %d] インスタンス作成失敗", name, name, index);
        return lk::kNoMemory;
    }
    if (length != 2) {
        DebugLog(this, "CCodecMng::SetRdkGama(): m_p%s[%d]設定失敗", name, index);
        Drop(slotIndex);
        return lk::kBadSize;
    }
    uint16_t value = qlLoadHost16(static_cast<const uint8_t*>(data));
    qlStoreHost16(block->data.data(), swap ? qlSwap16(value) : value);
    return lk::kOk;
}

// The gamma table and the LUT have fixed sizes; any other length is refused like the other Set
// methods refuse theirs, so nothing is ever written past the block.
uint32_t CCodecMng::SetRdkGamma(int index, uint32_t length, const void* data, bool swap)
{
    QLEBlock* block = ENSURE(slot::kRdkGamma + index, kRdkGammaBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetRdkGamma(): Gamma[ %d] インスタンス作成失敗", index);
        return lk::kNoMemory;
    }
    if (length != kRdkGammaSize) {
        DebugLog(this, "CCodecMng::SetRdkGama(): RdkGamma[%d]設定失敗", index);
        Drop(slot::kRdkGamma + index);
        return lk::kBadSize;
    }
    // The swap runs on the block's copy, so the caller's data stays as it was.
    std::memcpy(block->data.data(), data, length);
    if (swap)
        qlSwapEach32(block->data.data(), length);
    return lk::kOk;
}

uint32_t CCodecMng::SetRdkLut(int index, uint32_t length, const void* data, bool swap)
{
    QLEBlock* block = ENSURE(slot::kRdkLut + index, kRdkLutBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetRdkLut(): RdkLut[ %d ]インスタンス作成失敗", index);
        return lk::kNoMemory;
    }
    if (length != kRdkLutSize) {
        DebugLog(this, "CCodecMng::SetRdkLut(): LUT設定失敗");
        Drop(slot::kRdkLut + index);
        return lk::kBadSize;
    }
    std::memcpy(block->data.data(), data, length);
    if (swap)
        qlSwapEach32(block->data.data(), length);
    return lk::kOk;
}

// Takes a slot number and not a sub id. GetLuckyTbl holds the mapping between the two, so a table
// must be stored under the number that mapping gives: the table for sub id 34, for example, under
// slot 7.
uint32_t CCodecMng::SetLuckyTbl(int luckySlot, uint32_t length, const void* data, bool swap)
{
    QLEBlock* block = ENSURE(slot::kLuckyTable + luckySlot, kLuckyBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetLuckyTbl( [%d], x, x, x ): インスタンス作成失敗", luckySlot);
        return lk::kNoMemory;
    }
    if (length != kLuckyTableSize) {
        DebugLog(this, "CCodecMng::SetLuckyTbl(): SetData[%d]設定失敗", luckySlot);
        Drop(slot::kLuckyTable + luckySlot);
        return lk::kBadSize;
    }
    std::memcpy(block->data.data(), data, length);
    if (swap)
        SwapLuckyTable(block->data.data());
    return lk::kOk;
}

uint32_t CCodecMng::SetQleWkData(uint32_t length, const void* data)
{
    // The work data has no fixed length. Ensure would return an existing block with its old size,
    // so the slot is emptied first and the new block gets the size of this call.
    Drop(slot::kWorkData);
    // Capacity 0 avoids a zero fill that the assign below would overwrite at once.
    QLEBlock* block = Ensure(slot::kWorkData, kWorkDataBlockId, 0xFFFF, length, 0);
    if (block != nullptr) {
        try {
            const auto* bytes = static_cast<const uint8_t*>(data);
            block->data.assign(bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            block = nullptr;
        }
    }
    if (block == nullptr) {
        // A failed copy leaves a block whose size is set but whose data is empty. It must go,
        // because GetQleWkData copies size bytes and would read beyond the data.
        Drop(slot::kWorkData);
        DebugLog(this, "CCodecMng::SetQleWkData(): インスタンス作成失敗");
        return lk::kNoMemory;
    }
    return lk::kOk;
}

uint32_t CCodecMng::SetAngelReg(uint32_t length, const void* data, bool swap)
{
    QLEBlock* block = ENSURE(slot::kAngelReg, kAngelBlock);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::SetAngelReg(): インスタンス作成失敗");
        return lk::kNoMemory;
    }
    // Unlike the gamma, LUT and lucky tables, shorter data is accepted here; only data beyond
    // kAngelRegSize is refused. The values are 16 bits wide, hence the different swap.
    if (length > kAngelRegSize) {
        DebugLog(this, "CCodecMng::SetAngelReg(): SetData設定失敗");
        Drop(slot::kAngelReg);
        return lk::kBadSize;
    }
    std::memcpy(block->data.data(), data, length);
    if (swap)
        qlSwapEach16(block->data.data(), length);
    return lk::kOk;
}

uint32_t CCodecMng::GetModelId(uint32_t* length, void* out) const
{
    const QLEBlock* block = Slot(slot::kModelId);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::m_pModelId(): まだ登録されていない。");
        return lk::kNotRegistered;
    }
    if (block->size == 0) {
        DebugLog(this, "CCodecMng::GetModelId(): モデルID取得失敗");
        return lk::kBadSize;
    }
    // Four bytes are copied exactly as SetModelId stored them; there is no camera form of this
    // value.
    std::memcpy(out, block->data.data(), 4);
    *length = block->size;
    return lk::kOk;
}

int CCodecMng::StyleIndexOf(int subId, const char* getter) const
{
    const int index = StyleIndex(subId);
    if (index < 0)
        DebugLog(this, "CCodecMng::%s: 指定されたサブID(%d)が範囲外", getter, subId);
    return index;
}

// Finds the block of a style, with first as the slot of style index 0. Sub id 35 gives index 2 and
// so slot first + 2. The result is null exactly when code is not kOk, which lets callers test the
// pointer alone; code then tells an unknown sub id (kOutOfRange) from an empty slot
// (kNotRegistered).
const QLEBlock* CCodecMng::StyleSlot(int first, int subId, const char* getter, uint32_t* code) const
{
    const int index = StyleIndexOf(subId, getter);
    const QLEBlock* block = index < 0 ? nullptr : Slot(first + index);
    *code = index < 0 ? lk::kOutOfRange : block == nullptr ? lk::kNotRegistered : lk::kOk;
    return block;
}

uint32_t CCodecMng::GetPCsetSelectedID(int subId, uint32_t* length, void* out) const
{
    uint32_t code;
    const QLEBlock* block = StyleSlot(slot::kPCsetSelectedId, subId, "GetPCsetSelectedID", &code);
    if (block == nullptr)
        return code;
    if (block->size == 0) {
        DebugLog(this, "CCodecMng::GetPCsetSelectedID(): SelectedID取得失敗");
        return lk::kBadSize;
    }
    std::memcpy(out, block->data.data(), 2);
    *length = 2;
    return lk::kOk;
}

uint32_t CCodecMng::GetAppAreaCaption(int subId, uint32_t* length, void* out) const
{
    uint32_t code;
    const QLEBlock* block = StyleSlot(slot::kAppAreaCaption, subId, "GetAppAreaCaption", &code);
    if (block == nullptr)
        return code;
    size_t n = strnlen(reinterpret_cast<const char*>(block->data.data()), kCaptionSize);
    std::memcpy(out, block->data.data(), n);
    // A text that fills the whole field gets no terminator, so the caller must not read past
    // kCaptionSize. With a shorter text, the bytes of out behind the zero are left as they were,
    // although length reports the full field.
    if (n < kCaptionSize)
        static_cast<uint8_t*>(out)[n] = 0;
    *length = block->size;
    return lk::kOk;
}

uint32_t CCodecMng::GetAppArea(int subId, uint32_t mode, uint32_t* length, void* out) const
{
    uint32_t code;
    const QLEBlock* block = StyleSlot(slot::kAppArea, subId, "GetAppArea", &code);
    // StyleSlot logs an unknown sub id itself but not an empty slot, so that case is logged here.
    if (code == lk::kNotRegistered)
        DebugLog(this, "CCodecMng::GetAppArea(): まだ登録されていない。");
    if (block == nullptr)
        return code;
    // The text mode copies up to the zero and reports the fixed text size; any other mode copies
    // the whole block of kAppAreaSize bytes. The output buffer must fit the mode asked for.
    if (mode == kAppAreaTextFunction) {
        size_t n = strnlen(reinterpret_cast<const char*>(block->data.data()), kAppAreaTextSize);
        std::memcpy(out, block->data.data(), n);
        if (n < kAppAreaTextSize)
            static_cast<uint8_t*>(out)[n] = 0;
        *length = kAppAreaTextSize;
    } else {
        std::memcpy(out, block->data.data(), kAppAreaSize);
        *length = block->size;
    }
    return lk::kOk;
}

uint32_t CCodecMng::GetRdkData(int subId, bool cameraForm, uint32_t* length, void* out) const
{
    const int index = StyleIndexOf(subId, "GetRdkData");
    if (index < 0)
        return lk::kOutOfRange;
    const QLEBlock* gamma = Slot(slot::kRdkGamma + index);
    const QLEBlock* lut = Slot(slot::kRdkLut + index);
    // The two tables are delivered only as a pair; one without the other counts as not registered.
    if (gamma == nullptr || lut == nullptr) {
        DebugLog(this, "CCodecMng::GetRdkData(): まだ登録されていない。");
        return lk::kNotRegistered;
    }
    auto* bytes = static_cast<uint8_t*>(out);
    // The LUT follows the gamma table without a gap, so out needs kRdkGammaSize + kRdkLutSize
    // bytes. The camera conversion then works on this joined copy, and the stored tables keep
    // their form for the next call.
    std::memcpy(bytes, gamma->data.data(), kRdkGammaSize);
    std::memcpy(bytes + kRdkGammaSize, lut->data.data(), kRdkLutSize);
    if (cameraForm)
        RdkDataToCamera(bytes);
    *length = gamma->size + lut->size;
    return lk::kOk;
}

uint32_t CCodecMng::GetLuckyTbl(int subId, bool cameraForm, uint32_t* length, void* out) const
{
    // Sub ids map to slots as 0 and 129 to 0, 130 to 133 to 1 to 4, and 33 to 35 to 6 to 8; 131
    // gives 131 - 129 = 2 and 34 gives 34 - 27 = 7. Slot 5, where 134 would fall, is never asked
    // for.
    int luckySlot = -1;
    if (subId == 0 || subId == 129)
        luckySlot = 0;
    else if (subId >= 130 && subId <= 133)
        luckySlot = subId - 129;
    else if (subId >= 33 && subId <= 35)
        luckySlot = subId - 27;
    // Sub id 134 has no table and would also fail the test below, with the same code. Testing it
    // first only gives it a log line of its own.
    if (subId == 134) {
        DebugLog(this, "CCodecMng::GetLuckyTbl(): モノクロは対象外");
        return lk::kOutOfRange;
    }
    if (luckySlot < 0) {
        DebugLog(this, "CCodecMng::GetLuckyTbl(): 値が小さすぎる");
        return lk::kOutOfRange;
    }
    const QLEBlock* block = Slot(slot::kLuckyTable + luckySlot);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::GetLuckyTbl(): データがない。");
        return lk::kNotRegistered;
    }
    std::memcpy(out, block->data.data(), kLuckyTableSize);
    if (cameraForm)
        LuckyTableToCamera(static_cast<uint8_t*>(out));
    *length = block->size;
    return lk::kOk;
}

uint32_t CCodecMng::GetAngelReg(uint32_t* length, void* out) const
{
    const QLEBlock* block = Slot(slot::kAngelReg);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::GetAngelReg(): m_pAngelReg はまだ登録されていない。");
        return lk::kNotRegistered;
    }
    // A size of zero is reported as kBadSize, so success here means that at least one byte was
    // copied.
    if (block->size == 0) {
        DebugLog(this, "CCodecMng::GetAngelReg(): m_pAngelReg 取得失敗");
        return lk::kBadSize;
    }
    std::memcpy(out, block->data.data(), block->size);
    *length = block->size;
    return lk::kOk;
}

uint32_t CCodecMng::GetQleWkData(uint32_t* length, void* out) const
{
    const QLEBlock* block = Slot(slot::kWorkData);
    if (block == nullptr) {
        DebugLog(this, "CCodecMng::GetQleWkData(): m_pWkData はまだ登録されていない。");
        return lk::kNotRegistered;
    }
    // Work data stored with length 0 is registered but empty, and answers kBadSize rather than
    // kNotRegistered.
    if (block->size == 0) {
        DebugLog(this, "CCodecMng::GetQleWkData(): m_pWkData 取得失敗");
        return lk::kBadSize;
    }
    std::memcpy(out, block->data.data(), block->size);
    *length = block->size;
    return lk::kOk;
}

// The work data varies in length, so this tells how many bytes GetQleWkData will write. It gives 0
// both for an empty slot and for empty data.
uint32_t CCodecMng::WorkDataSize() const
{
    const QLEBlock* block = Slot(slot::kWorkData);
    return block == nullptr ? 0 : block->size;
}

uint32_t CCodecMng::LoadAndSet(size_t size, uint8_t* source)
{
    // The upper 16 bits of the load kind choose the reader; the lower 16 bits play no part in the
    // choice. An unknown kind gives kBadFunction and loads nothing.
    switch (m_loadKind >> 16) {
    case load::kQleFile:
        return ReadAndSet(size, source);
    case load::kParams4Camera:
        return Params4CameraMemLoadAndSet(size, source);
    case load::kVk2Record:
        return Vk2MemLoadAndSet(size, source);
    default:
        return lk::kBadFunction;
    }
}

// The handle is set before loading and stays set when the load fails, so the caller must pass it
// to FreeLooksetManager after an error too. It is null only when the manager itself could not be
// allocated.
uint32_t CreateLooksetManager(uint32_t loadKind, size_t size, uint8_t* source, CCodecMng** handle)
{
    auto* manager = new (std::nothrow) CCodecMng(loadKind);
    *handle = manager;
    if (manager == nullptr)
        return lk::kNoMemory;
    return manager->LoadAndSet(size, source);
}

uint32_t FreeLooksetManager(CCodecMng* handle)
{
    if (handle == nullptr)
        return lk::kOutOfRange;
    // Read before the delete, since the manager's fields are gone afterwards. The manager is
    // deleted whatever the answer, so kOutOfRange for a non-null handle does not mean that it can
    // still be used or freed again.
    bool known = handle->State() <= 1 && (handle->LoadKind() >> 16) <= load::kVk2Record;
    delete handle;
    return known ? lk::kOk : lk::kOutOfRange;
}

// Splits the data id into a kind (bits 24 to 31), a mode (bits 16 to 23) and a sub id (bits 0 to
// 7); bits 8 to 15 are ignored. A low byte of 0x22 is sub id 34, the second style. Only the
// gamma/LUT pair and the lucky table heed cameraForm; for the camera parameters the kind itself
// selects the byte order. The handle must not be null.
uint32_t GetLooksetData(const CCodecMng* handle, uint32_t dataId, bool cameraForm, uint32_t* length,
                        void* out)
{
    int subId = int(dataId & 0xFF);
    // The mode is masked but not shifted down, because GetAppArea compares it in place with
    // kAppAreaTextFunction.
    uint32_t mode = dataId & 0x00FF0000u;
    switch (dataId >> 24) {
    case dataKind::kModelId:
        return handle->GetModelId(length, out);
    case dataKind::kCaption:
        return handle->GetAppAreaCaption(subId, length, out);
    case dataKind::kRdkData:
        return handle->GetRdkData(subId, cameraForm, length, out);
    case dataKind::kLuckyTable:
        return handle->GetLuckyTbl(subId, cameraForm, length, out);
    case dataKind::kAngelReg:
        return handle->GetAngelReg(length, out);
    case dataKind::kWorkData:
        return handle->GetQleWkData(length, out);
    case dataKind::kParams4CameraCamera:
        return handle->GetParams4CameraEndianChg(length, out, true);
    case dataKind::kParams4CameraHost:
        return handle->GetParams4CameraEndianChg(length, out, false);
    case dataKind::kPCsetSelectedId:
        return handle->GetPCsetSelectedID(subId, length, out);
    case dataKind::kAppArea:
        return handle->GetAppArea(subId, mode, length, out);
    default:
        return lk::kOutOfRange;
    }
}

}  // namespace devlibb
