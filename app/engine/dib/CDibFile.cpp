// Reading and writing BMP files. Nothing in a file's headers is trusted: every size and
// offset is checked against the file before a byte is placed in the block.
#include <cstdint>
#include <cstring>

#include "image/PackedDibFile.h"
#include "dib/CDib.h"
#include "dib/JpegOriginal.h"
#include "files/SiblingTempFile.h"
#include "port/CFile.h"
#include "GlobalMemory.h"
#include "port/Trace.h"

using platform::BmpFileHeader;
using platform::DibInfoFields;
using platform::DibRowLayout;
using platform::kDibInfoSize;

namespace {

// Steps shared by both readers: the file header, then the info header into bi.
// Returns the handle of a block of blockSize bytes (or of the file's length when
// blockSize is 0), or 0 after freeing it. The block is not cleared: each reader writes
// every byte of it, and a photograph's worth of zeros is not free.
unsigned long ReadHeaders(CFile& file, unsigned long blockSize, BmpFileHeader* fileHeader,
                          BITMAPINFOHEADER* bi, unsigned long* fileLength)
{
    *fileLength = file.GetLength();
    unsigned char bytes[BmpFileHeader::kSize];
    if (file.Read(bytes, sizeof bytes) != sizeof bytes) {
        TRACE("CDib::ReadFromFile -> bmHeader size error\n");
        return 0;
    }
    *fileHeader = BmpFileHeader::Decode(bytes);
    if (fileHeader->bfType != BmpFileHeader::kType) {
        TRACE("CDib::ReadFromFile -> bmfHeader type error\n");
        return 0;
    }
    unsigned long hDib = GlobalAlloc(GMEM_MOVEABLE, blockSize ? blockSize : *fileLength);
    if (!hDib) {
        TRACE("CDib::ReadFromFile -> Not enough memory\n");
        return 0;
    }
    std::memset(bi, 0, sizeof *bi);
    if (file.Read(&bi->biSize, sizeof bi->biSize) != sizeof bi->biSize)
        return GlobalFree(hDib);
    if (bi->biSize != kDibInfoSize) {
        TRACE("CDib::ReadFromFile -> No support format\n");
        return GlobalFree(hDib);
    }
    unsigned int rest = kDibInfoSize - sizeof bi->biSize;
    if (file.Read(reinterpret_cast<unsigned char*>(bi) + sizeof bi->biSize, rest) != rest)
        return GlobalFree(hDib);
    return hDib;
}

DibInfoFields InfoFieldsOf(const BITMAPINFOHEADER& bi)
{
    return DibInfoFields::Decode(reinterpret_cast<const unsigned char*>(&bi));
}

unsigned long RefuseFormat(unsigned long hDib)
{
    TRACE("CDib::ReadFromFile -> No support format\n");
    return GlobalFree(hDib);
}

using Reader = unsigned long (CDib::*)(CFile&);
using JpegReader = unsigned long (*)(const char*);

// A JPEG original is decoded into the block its BMP file would have loaded into.
bool LoadWith(CDib& dib, const CString& path, Reader reader, JpegReader jpegReader)
{
    dib.FreeDIB();
    if (jpegoriginal::IsJpegFile(path.GetString())) {
        dib.m_hDib = jpegReader(path.GetString());
        // As a BMP file's rows right behind its headers would leave it.
        if (dib.m_hDib && reader == &CDib::ReadFromFile)
            dib.m_nBitsOffset = int32_t(platform::kDibInfoSize);
    } else {
        CFile file;
        if (!file.Open(path.GetString(), CFile::shareDenyWrite)) {
            dib.m_hDib = 0;
            return false;
        }
        dib.m_hDib = (dib.*reader)(file);
        file.Close();
    }
    if (!dib.m_hDib)
        return false;
    dib.LockDibHandle();
    dib.m_dwWidth = uint32_t(dib.m_lpbi->biWidth);
    dib.m_dwHeight = uint32_t(dib.m_lpbi->biHeight);
    dib.m_strPathName = path;
    dib.ComputeDIBbitsSize();
    dib.UnlockDibHandle();
    return true;
}

}  // namespace

unsigned long CDib::ReadFromFile(CFile& file)
{
    BmpFileHeader fileHeader;
    BITMAPINFOHEADER bi;
    unsigned long fileLength = 0;
    unsigned long hDib = ReadHeaders(file, 0, &fileHeader, &bi, &fileLength);
    if (!hDib)
        return 0;
    const DibInfoFields info = InfoFieldsOf(bi);
    DibRowLayout layout;
    if (!platform::IsRawReadableDib(info) || !platform::FindDibRowLayout(info, &layout) ||
        !platform::DibPixelsFitFile(info, layout, fileHeader.bfOffBits, fileLength))
        return RefuseFormat(hDib);
    if (file.Seek(long(fileHeader.bfOffBits), CFile::begin) != long(fileHeader.bfOffBits))
        return GlobalFree(hDib);

    // The rows go straight behind the header; bfOffBits >= 54 keeps them inside the
    // block, which is as large as the file.
    auto* block = static_cast<unsigned char*>(GlobalLock(hDib));
    unsigned long pixelBytes = fileLength - fileHeader.bfOffBits;
    if (file.ReadHuge(block + kDibInfoSize, pixelBytes) != pixelBytes)
        return GlobalFree(hDib);
    // The block is as long as the file, so the headers' length is left over at its end.
    std::memset(block + kDibInfoSize + pixelBytes, 0, fileLength - kDibInfoSize - pixelBytes);
    if (layout.topDown) {
        platform::ReverseDibRows(block + kDibInfoSize, layout);
        bi.biHeight = int32_t(layout.rows);
    }
    bi.biClrUsed = 0;
    std::memcpy(block, &bi, sizeof bi);
    m_nBitsOffset = int32_t(fileHeader.bfOffBits - BmpFileHeader::kSize);
    return hDib;
}

unsigned long CDib::ReadHeaderFromFile(CFile& file)
{
    BmpFileHeader fileHeader;
    BITMAPINFOHEADER bi;
    unsigned long fileLength = 0;
    unsigned long hDib = ReadHeaders(file, kDibInfoSize, &fileHeader, &bi, &fileLength);
    if (!hDib)
        return 0;
    DibRowLayout layout;
    if (!platform::FindDibRowLayout(InfoFieldsOf(bi), &layout))
        return RefuseFormat(hDib);
    bi.biHeight = int32_t(layout.rows);
    std::memcpy(GlobalLock(hDib), &bi, sizeof bi);
    return hDib;
}

bool CDib::LoadDIB(const CString& path)
{
    return LoadWith(*this, path, &CDib::ReadFromFile, &jpegoriginal::ReadDib);
}

bool CDib::LoadDIBHeader(const CString& path)
{
    return LoadWith(*this, path, &CDib::ReadHeaderFromFile, &jpegoriginal::ReadDibHeader);
}

bool CDib::WriteToFile(CFile& file)
{
    if (!m_hDib)
        return false;
    // Never write more than the block holds, whatever the cached size says.
    unsigned long bodySize = uint64_t(m_dwBitsSize) + kDibInfoSize;
    if (GlobalSize(m_hDib) < bodySize)
        return false;
    auto* block = static_cast<const unsigned char*>(GlobalLock(m_hDib));
    if (qlLoadLE32(block) != kDibInfoSize)
        return false;

    unsigned char bytes[BmpFileHeader::kSize];
    platform::DibFileHeader(m_dwBitsSize).Encode(bytes);
    file.WriteHuge(bytes, sizeof bytes);
    file.WriteHuge(block, bodySize);
    return true;
}

bool CDib::StoreDIB(const CString& path)
{
    if (!m_hDib)
        return false;
    // The new file replaces the old one only once it is complete, so no old tail is
    // left behind and a failed write leaves the old file as it was.
    platform::SiblingTempFile temp(path.GetString());
    if (!temp.ok())
        return false;
    CFile file;
    if (!file.Open(temp.path().c_str(),
                   CFile::modeCreate | CFile::shareDenyWrite | CFile::modeWrite))
        return false;
    bool written = WriteToFile(file);
    file.Close();
    if (!written || file.WriteFailed()) {
        temp.discard();
        return false;
    }
    return temp.commit();
}
