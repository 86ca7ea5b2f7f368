// The reader of the Lookset editor's QLE files: a big-endian 12-byte header, then a scrambled
// list of blocks that go into the manager one by one.
#include <cstring>
#include <new>
#include <vector>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetDebugLog.h"
#include "LooksetScramble.h"
#include "QleBlocks.h"

namespace devlibb {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kBlockHeaderSize = 8;
constexpr uint8_t kMagic[4] = {'Q', 'L', 'P', 0};
constexpr uint16_t kMaxMinorVersion = 0x1000;

}  // namespace

// Checks the header, descrambles the rest of the caller's buffer in place, then hands each block
// to the setter for its id. The first setter that fails ends the walk with its code, and blocks
// set before it stay set.
uint32_t CCodecMng::ReadAndSet(size_t size, uint8_t* image)
{
    if (size < kHeaderSize) {
        DebugLog(this, "CCodec::ReadAndSet(): QLE FILEサイズ異常 FILEサイズ=%d byte/ HEADサイズ=%d byte",
                 int(size), int(kHeaderSize));
        return lk::kFileSize;
    }
    // The member takes the header before any check, so after a refusal it holds the refused file's
    // values.
    m_qleHeader.majorVersion = qlLoadBE16(image);
    m_qleHeader.minorVersion = qlLoadBE16(image + 2);
    std::memcpy(m_qleHeader.magic, image + 4, 4);
    m_qleHeader.dataLength = qlLoadBE32(image + 8);

    if (std::memcmp(m_qleHeader.magic, kMagic, 4) != 0) {
        DebugLog(this, "CCodec::ReadAndSet(): 読込んだファイルはQLEファイルではない。");
        return lk::kNotQle;
    }
    if (m_qleHeader.majorVersion != 0 || m_qleHeader.minorVersion > kMaxMinorVersion) {
        DebugLog(this, "CCodec::ReadAndSet(): Version=%x %x", m_qleHeader.majorVersion,
                 m_qleHeader.minorVersion);
        return lk::kVersion;
    }
    // The sum is 64-bit because a data length of 0xFFFFFFFF plus 12 would wrap to 11 in 32 bits.
    const uint64_t fileSize = uint64_t(m_qleHeader.dataLength) + kHeaderSize;
    if (size != fileSize) {
        DebugLog(this, "CCodec::ReadAndSet(): QLE FILEサイズ異常 FILEサイズ=%d byte/ HEADサイズ=%d byte",
                 int(size), int(fileSize));
        return lk::kFileSize;
    }
    // This must follow the size check, which proves that exactly dataLength bytes lie behind the
    // header. The header itself is not scrambled.
    LooksetScramble(image + kHeaderSize, m_qleHeader.dataLength, seed::kQleData);

    const bool swap = kQlHostIsLittleEndian;
    size_t at = kHeaderSize;
    while (at < size) {
        DebugLog(this, "データ読込み位置： %d", int(at));
        // A header or data that would cross the end of the file is refused like a block larger
        // than the file, so the walk never reads past the data.
        if (size - at < kBlockHeaderSize) {
            // With fewer than two bytes left the id cannot be read, so 0 is logged.
            DebugLog(this, "読込みデータ[ID: %d]のサイズがファイルサイズより大きいため異常終了。",
                     size - at >= 2 ? int(qlLoadBE16(image + at)) : 0);
            return lk::kTooLarge;
        }
        // The id is at +0 and the data length at +4; the two bytes between are not looked at.
        const uint16_t id = qlLoadBE16(image + at);
        const uint32_t blockSize = qlLoadBE32(image + at + 4);
        at += kBlockHeaderSize;
        std::vector<uint8_t> scratch;
        if (blockSize != 0) {
            // The subtraction cannot wrap, since the check above left at least 8 bytes before at
            // moved on.
            if (blockSize > fileSize || blockSize > size - at) {
                DebugLog(this, "読込みデータ[ID: %d]のサイズがファイルサイズより大きいため異常終了。", int(id));
                return lk::kTooLarge;
            }
            try {
                scratch.assign(image + at, image + at + blockSize);
            } catch (const std::bad_alloc&) {
                DebugLog(this, "読込みデータ[ID: %d]の領域取得に失敗したため異常終了。", int(id));
                return lk::kNoMemory;
            }
        }
        // An empty vector may give a null pointer, so a block of length 0 passes this byte's
        // address instead.
        static const uint8_t kNoData[1] = {0};
        const uint8_t* data = scratch.empty() ? kNoData : scratch.data();
        uint32_t code = lk::kOk;
        switch (id) {
        case kModelIdBlock.id: code = SetModelId(blockSize, data, swap); break;
        case kCaptionBlock.id: code = SetAppAreaCaption(0, blockSize, data); break;
        case kAppAreaBlock.id: code = SetAppAreaContainer(0, blockSize, image + at, swap); break;
        case kRdkGammaBlock.id: code = SetRdkGamma(0, blockSize, data, swap); break;
        case kRdkLutBlock.id: code = SetRdkLut(0, blockSize, data, swap); break;
        case kLuckyBlock.id: code = SetLuckyTbl(0, blockSize, data, swap); break;
        case kAngelBlock.id: code = SetAngelReg(blockSize, data, swap); break;
        case kWorkDataBlockId: code = SetQleWkData(blockSize, data); break;
        case kPCsetBlock.id: code = SetPCsetSelectedID(0, blockSize, data, swap); break;
        // Ends the walk at once; whatever follows the end block is ignored.
        case kEndBlockId: return lk::kOk;
        default:
            // An unknown id is no error: code stays kOk and the block is skipped by its length.
            DebugLog(this, "CCodecMng::ReadAndSet(): 未知のIDのブロックが読込まれた。ID= %d", int(id));
            break;
        }
        if (code != lk::kOk)
            return code;
        // A 4-byte block whose header starts at 12 has its data at 20, and the next header is at
        // 24.
        at += blockSize;
    }
    // A list without an end block also succeeds, as does a bare 12-byte header with data length 0.
    return lk::kOk;
}

}  // namespace devlibb
