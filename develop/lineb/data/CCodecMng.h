// The Lookset data manager: holds the Lookset data of one source (a QLE file image, a camera
// parameter record or the Lookset record of a VK2 maker note) as typed blocks in the host's form,
// and hands them out in the host's or the camera's form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace devlibb {

// Result codes of the manager, not ORed with the library's prefix.
namespace lk {
constexpr uint32_t kOk = 0;
constexpr uint32_t kBadFunction = 1;  // also an unknown byte order or load kind
constexpr uint32_t kFileSize = 2;
constexpr uint32_t kNoMemory = 3;
constexpr uint32_t kVersion = 6;
constexpr uint32_t kOutOfRange = 7;
constexpr uint32_t kBadSize = 8;
constexpr uint32_t kNotQle = 39;
constexpr uint32_t kNotRegistered = 0xFFFF0001u;
constexpr uint32_t kTooLarge = 0xFFFF0002u;
constexpr uint32_t kBadLayout = 0xFFFFFFFFu;
}  // namespace lk

// Load kinds: the high half names the source, the low half its byte order.
namespace load {
constexpr uint32_t kQleFile = 0;
constexpr uint32_t kParams4Camera = 1;
constexpr uint32_t kVk2Record = 2;
constexpr uint16_t kBigEndian = 0x4D4D;     // "MM"
constexpr uint16_t kLittleEndian = 0x4949;  // "II"
constexpr uint32_t Kind(uint32_t source, uint16_t order) { return (source << 16) | order; }
}  // namespace load

// Sizes of the items.
constexpr size_t kCaptionSize = 32;
constexpr size_t kAppAreaSize = 252;
constexpr size_t kAppAreaTextSize = 64;
constexpr size_t kRdkGammaSize = 300;
constexpr size_t kRdkLutSize = 240;
constexpr size_t kRdkDataSize = kRdkGammaSize + kRdkLutSize;
constexpr size_t kLuckyTableSize = 5836;
constexpr size_t kLuckyHalfSize = 2916;
constexpr size_t kLuckyFirstHalf = 4;
constexpr size_t kLuckySecondHalf = 4 + kLuckyHalfSize;
constexpr size_t kAngelRegSize = 1460;
constexpr uint32_t kAppAreaTextFunction = 0x10000;

// Data-id kinds (top byte of a data id).
namespace dataKind {
constexpr uint8_t kModelId = 0x01;
constexpr uint8_t kCaption = 0x02;
constexpr uint8_t kRdkData = 0x03;
constexpr uint8_t kLuckyTable = 0x04;
constexpr uint8_t kAngelReg = 0x05;
constexpr uint8_t kWorkData = 0x06;
constexpr uint8_t kParams4CameraCamera = 0x07;
constexpr uint8_t kParams4CameraHost = 0x08;
constexpr uint8_t kPCsetSelectedId = 0x09;
constexpr uint8_t kAppArea = 0x0A;
constexpr uint8_t kNone = 0xFF;
constexpr uint32_t Id(uint8_t kind, uint8_t subId, uint8_t mode = 0)
{
    return (uint32_t(kind) << 24) | (uint32_t(mode) << 16) | subId;
}
}  // namespace dataKind

// One block: id, element type, size, and the data in the host's byte order.
struct QLEBlock {
    uint16_t id = 0;
    uint16_t elementType = 0;
    uint32_t size = 0;
    std::vector<uint8_t> data;
};

class CCodecMng {
public:
    explicit CCodecMng(uint32_t loadKind) : m_loadKind(loadKind) {}

    uint32_t LoadKind() const { return m_loadKind; }
    uint32_t State() const { return m_state; }
    void SetLoadKind(uint32_t kind) { m_loadKind = kind; }
    // The byte order of a camera-side source: 0x4D4D or 0x4949.
    uint16_t SourceOrder() const { return uint16_t(m_loadKind & 0xFFFF); }

    uint32_t LoadAndSet(size_t size, uint8_t* source);

    // Set methods; swap converts from the other byte order while storing.
    uint32_t SetModelId(uint32_t length, const void* data, bool swap);
    uint32_t SetAppAreaCaption(int index, uint32_t length, const void* text);
    uint32_t SetAppArea(int index, uint32_t functionId, uint32_t length, const void* text, bool swap);
    uint32_t SetAppAreaContainer(int index, uint32_t length, const void* container, bool swap);
    uint32_t SetUsersetSelectedID(int index, uint32_t length, const void* data, bool swap);
    uint32_t SetPCsetSelectedID(int index, uint32_t length, const void* data, bool swap);
    uint32_t SetRdkGamma(int index, uint32_t length, const void* data, bool swap);
    uint32_t SetRdkLut(int index, uint32_t length, const void* data, bool swap);
    uint32_t SetLuckyTbl(int slot, uint32_t length, const void* data, bool swap);
    uint32_t SetQleWkData(uint32_t length, const void* data);
    uint32_t SetAngelReg(uint32_t length, const void* data, bool swap);

    // Get methods; out must hold the item.
    uint32_t GetModelId(uint32_t* length, void* out) const;
    uint32_t GetPCsetSelectedID(int subId, uint32_t* length, void* out) const;
    uint32_t GetAppAreaCaption(int subId, uint32_t* length, void* out) const;
    uint32_t GetAppArea(int subId, uint32_t mode, uint32_t* length, void* out) const;
    uint32_t GetRdkData(int subId, bool cameraForm, uint32_t* length, void* out) const;
    uint32_t GetLuckyTbl(int subId, bool cameraForm, uint32_t* length, void* out) const;
    uint32_t GetAngelReg(uint32_t* length, void* out) const;
    uint32_t GetQleWkData(uint32_t* length, void* out) const;
    // The work data's length, so that a caller can size its buffer (0 when there is none).
    uint32_t WorkDataSize() const;

    // The camera records (camera-side Lookset records).
    uint32_t Vk2MemLoadAndSet(size_t size, const uint8_t* record);
    uint32_t Params4CameraMemLoadAndSet(size_t size, const uint8_t* record);
    // Builds a camera parameter record; out must hold kParams4CameraMaxSize bytes.
    uint32_t GetParams4CameraEndianChg(uint32_t* length, void* out, bool cameraOrder) const;

    // The QLE file reader; the image's data part is unscrambled in place.
    uint32_t ReadAndSet(size_t size, uint8_t* image);
    // The QLE header of the last file read, in host order.
    struct QleHeader {
        uint16_t majorVersion = 0;
        uint16_t minorVersion = 0;
        uint8_t magic[4] = {};
        uint32_t dataLength = 0;
    };
    const QleHeader& LastQleHeader() const { return m_qleHeader; }

    static constexpr int kSlotCount = 32;
    const QLEBlock* Slot(int slot) const { return m_slots[size_t(slot)].get(); }

private:
    QLEBlock* Ensure(int slot, uint16_t id, uint16_t type, uint32_t size, size_t capacity);
    void Drop(int slot) { m_slots[size_t(slot)].reset(); }
    // The style a getter's sub id selects (0 and 33, 34, 35), -1 (logged under the getter's name)
    // for any other.
    int StyleIndexOf(int subId, const char* getter) const;
    // The block of that style from the slots starting at first: null with kOutOfRange for another
    // sub id, null with kNotRegistered while the style has none.
    const QLEBlock* StyleSlot(int first, int subId, const char* getter, uint32_t* code) const;
    // Both selected ids are one 16-bit value in the block made for the slot (null when that failed).
    uint32_t SetSelectedID(int slotIndex, QLEBlock* block, const char* name, int index, uint32_t length,
                           const void* data, bool swap);

    std::array<std::unique_ptr<QLEBlock>, kSlotCount> m_slots;
    uint32_t m_state = 1;
    uint32_t m_loadKind;
    QleHeader m_qleHeader;
};

// Slots of the block table.
namespace slot {
constexpr int kUsersetSelectedId = 0;  // 0 to 2
constexpr int kModelId = 3;
constexpr int kPCsetSelectedId = 4;  // 4 to 6
constexpr int kAppAreaCaption = 7;   // 7 to 9
constexpr int kAppArea = 10;         // 10 to 12
constexpr int kRdkGamma = 13;        // 13 to 15
constexpr int kRdkLut = 16;          // 16 to 18
constexpr int kLuckyTable = 19;      // 19 to 27
constexpr int kAngelReg = 28;
constexpr int kWorkData = 29;
}  // namespace slot

constexpr size_t kParams4CameraLayoutBSize = 8124;
constexpr size_t kParams4CameraMaxSize = kAppAreaSize + 7876;

// Life cycle and access by data id. The handle is handed out even when loading fails.
uint32_t CreateLooksetManager(uint32_t loadKind, size_t size, uint8_t* source, CCodecMng** handle);
uint32_t FreeLooksetManager(CCodecMng* handle);
uint32_t GetLooksetData(const CCodecMng* handle, uint32_t dataId, bool cameraForm, uint32_t* length,
                        void* out);

// Conversion of one item in place between the camera's and the host's form.
uint32_t LooksetDataToHost(uint32_t dataId, void* buffer, size_t size);
uint32_t LooksetDataToCamera(uint32_t dataId, void* buffer, size_t size);

// The application-area container {0x2001 text, 0x2FFF end} in the requested byte order; out holds
// kAppAreaSize bytes.
void BuildAppAreaContainer(const uint8_t* text, size_t textCapacity, bool bigEndian, uint8_t* out);

}  // namespace devlibb
