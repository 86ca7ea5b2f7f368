// The component objects of the outside XMP bundle: the parser that reads a file from a stream,
// the document that addresses the file's parts by path, the value that carries a part, the
// data object that exports a value's data, and the factory that makes them. Both this library
// and the bundle compile these declarations, so every operation keeps its slot; slots that no
// call of this system uses are reserved and answer "not implemented".
#pragma once

#include "CipInterfaces.h"

#define CIP_RESERVED_SLOT(n) \
    virtual CipResult Reserved##n() { return kCipNotImplemented; }

// Class and interface identifiers.
inline constexpr CipGUID kCLSID_XmpParser{{0x461AA815, 0x76498876, 0x8CDD2BB6, 0x4221254B}};
inline constexpr CipGUID kIID_XmpParser{{0xEE80F654, 0x374B66EB, 0x908367B6, 0x7F9C30C8}};
inline constexpr CipGUID kCLSID_XmpValue{{0x7A3A2587, 0x414E2111, 0x5241008C, 0xBB3D0ABF}};
inline constexpr CipGUID kIID_XmpValue{{0xB983D108, 0xC44A97D8, 0x8113D585, 0x998C2C03}};
inline constexpr CipGUID kCLSID_XmpMemoryStream{{0x035299D4, 0xF8406010, 0x719E3395, 0x82C3AF1B}};
inline constexpr CipGUID kIID_XmpMemoryStream{{0x3567F2D0, 0x43407C23, 0x50F1F282, 0x52ECE0C7}};
inline constexpr CipGUID kIID_XmpDataExport{{0x22C35B36, 0x734A5A4E, 0x79B00A83, 0x18B94003}};

// The component's "no such part" result; the library reads it as "not available".
inline constexpr CipResult kXmpNotFound = CipResultOf(0x80000081);
// A change the document cannot make (not available for that file).
inline constexpr CipResult kXmpCannotChange = CipResultOf(0x80000082);

// First byte of a value's information: the value is plain bytes.
enum : uint8_t { kXmpValueIsBytes = 0x10 };
struct CipXmpValueInfo {
    uint8_t flags;
    uint8_t reserved[15];
};

class CipXmpDataExport_i : public CipUnknown_i {
public:
    CIP_RESERVED_SLOT(3)
    CIP_RESERVED_SLOT(4)
    CIP_RESERVED_SLOT(5)
    CIP_RESERVED_SLOT(6)
    CIP_RESERVED_SLOT(7)
    CIP_RESERVED_SLOT(8)
    CIP_RESERVED_SLOT(9)
    CIP_RESERVED_SLOT(10)
    CIP_RESERVED_SLOT(11)
    CIP_RESERVED_SLOT(12)
    CIP_RESERVED_SLOT(13)
    CIP_RESERVED_SLOT(14)
    virtual CipResult ExportTo(CipStream_i* stream) = 0;  // slot 15

protected:
    ~CipXmpDataExport_i() = default;
};

class CipXmpValue_i : public CipUnknown_i {
public:
    virtual CipResult GetInfo(CipXmpValueInfo* info) = 0;  // slot 3
    CIP_RESERVED_SLOT(4)
    CIP_RESERVED_SLOT(5)
    CIP_RESERVED_SLOT(6)
    virtual CipResult Reset() = 0;  // slot 7
    CIP_RESERVED_SLOT(8)
    virtual CipResult SetText(const char* text) = 0;  // slot 9
    CIP_RESERVED_SLOT(10)
    CIP_RESERVED_SLOT(11)
    CIP_RESERVED_SLOT(12)
    CIP_RESERVED_SLOT(13)
    CIP_RESERVED_SLOT(14)
    CIP_RESERVED_SLOT(15)
    CIP_RESERVED_SLOT(16)
    CIP_RESERVED_SLOT(17)
    CIP_RESERVED_SLOT(18)
    CIP_RESERVED_SLOT(19)
    CIP_RESERVED_SLOT(20)
    CIP_RESERVED_SLOT(21)
    CIP_RESERVED_SLOT(22)
    CIP_RESERVED_SLOT(23)
    CIP_RESERVED_SLOT(24)
    CIP_RESERVED_SLOT(25)
    CIP_RESERVED_SLOT(26)
    CIP_RESERVED_SLOT(27)
    CIP_RESERVED_SLOT(28)
    CIP_RESERVED_SLOT(29)
    CIP_RESERVED_SLOT(30)
    CIP_RESERVED_SLOT(31)
    CIP_RESERVED_SLOT(32)
    CIP_RESERVED_SLOT(33)
    CIP_RESERVED_SLOT(34)
    CIP_RESERVED_SLOT(35)
    CIP_RESERVED_SLOT(36)
    virtual CipResult SetBytes(const uint8_t* bytes, uint32_t count) = 0;  // slot 37
    CIP_RESERVED_SLOT(38)
    virtual CipResult GetText(const char** text) = 0;  // slot 39
    CIP_RESERVED_SLOT(40)
    CIP_RESERVED_SLOT(41)
    CIP_RESERVED_SLOT(42)
    CIP_RESERVED_SLOT(43)
    CIP_RESERVED_SLOT(44)
    CIP_RESERVED_SLOT(45)
    CIP_RESERVED_SLOT(46)
    CIP_RESERVED_SLOT(47)
    CIP_RESERVED_SLOT(48)
    CIP_RESERVED_SLOT(49)
    CIP_RESERVED_SLOT(50)
    virtual CipResult GetDataObject(CipUnknown_i** object) = 0;  // slot 51
    CIP_RESERVED_SLOT(52)
    CIP_RESERVED_SLOT(53)
    CIP_RESERVED_SLOT(54)
    CIP_RESERVED_SLOT(55)
    CIP_RESERVED_SLOT(56)
    CIP_RESERVED_SLOT(57)
    CIP_RESERVED_SLOT(58)
    CIP_RESERVED_SLOT(59)
    CIP_RESERVED_SLOT(60)
    CIP_RESERVED_SLOT(61)
    CIP_RESERVED_SLOT(62)
    CIP_RESERVED_SLOT(63)
    CIP_RESERVED_SLOT(64)
    CIP_RESERVED_SLOT(65)
    CIP_RESERVED_SLOT(66)
    virtual CipResult GetBytes(const uint8_t** bytes, uint32_t* count) = 0;  // slot 67

protected:
    ~CipXmpValue_i() = default;
};

class CipXmpDocument_i : public CipUnknown_i {
public:
    virtual CipResult GetEntry(const char* path, CipXmpValue_i* value) = 0;        // slot 3
    virtual CipResult SetEntry(const char* path, CipXmpValue_i* value) = 0;        // slot 4
    CIP_RESERVED_SLOT(5)
    CIP_RESERVED_SLOT(6)
    virtual CipResult HasEntry(const char* path, uint8_t* present) = 0;            // slot 7
    CIP_RESERVED_SLOT(8)
    CIP_RESERVED_SLOT(9)
    CIP_RESERVED_SLOT(10)
    CIP_RESERVED_SLOT(11)
    CIP_RESERVED_SLOT(12)
    // The second flag: the change cannot be written back in place.
    virtual CipResult QueryUpdate(uint8_t* first, uint8_t* notInPlace, uint8_t* third) = 0;  // slot 13
    CIP_RESERVED_SLOT(14)
    CIP_RESERVED_SLOT(15)
    CIP_RESERVED_SLOT(16)
    CIP_RESERVED_SLOT(17)
    CIP_RESERVED_SLOT(18)
    // Null writes the change back into the parsed stream; a stream receives the whole file.
    virtual CipResult SaveTo(CipStream_i* stream) = 0;  // slot 19

protected:
    ~CipXmpDocument_i() = default;
};

class CipXmpParser_i : public CipUnknown_i {
public:
    CIP_RESERVED_SLOT(3)
    virtual CipResult ParseStream(CipStream_i* stream, CipXmpDocument_i** document) = 0;  // slot 4

protected:
    ~CipXmpParser_i() = default;
};

// The bundle's factory "CreateObject".
using CipCreateObjectFn = CipResult (*)(const CipGUID* clsid, const CipGUID* iid, void** object);
