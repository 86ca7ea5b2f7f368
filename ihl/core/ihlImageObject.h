// The image object behind a client's handle: its streams, the flags of its parse and the values
// a parse caches, so that the application's few properties never parse the file twice.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ihlLineTables.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace ihl {

#pragma pack(push, 2)
// A complete property record of a fixed data size; id 0 while it is not filled.
template <uint32_t N>
struct CachedRecord {
    uint16_t id;
    uint32_t length;
    uint8_t data[N];
};
#pragma pack(pop)

struct ImageObject {
    uint16_t zero;
    qllStream* main;
    qllStream* companion;  // a second file, or the thumbnail embedded in a movie
    uint16_t ownsStreams;
    uint16_t cached;
    uint16_t headerOnly;      // recognised only by its header: kind and size, nothing else
    uint16_t companionFirst;  // the parser reads the companion first
    CachedRecord<4> modelId;            // 58
    CachedRecord<1> kind;               // 0x8002
    CachedRecord<8> size;               // 0x800A
    CachedRecord<10> preview;           // 134
    CachedRecord<4> shootingTime;       // 0x8017
    CachedRecord<32> modelName;         // 0x8001
    CachedRecord<2> record265;          // 265
    CachedRecord<6> rotation;           // 7
    CachedRecord<4> record144;          // 144
    CachedRecord<2> parametersChanged;  // 0x8034
    uint16_t atCaptureMarker;
    uint16_t steer;  // property 133, 0 until set
    int32_t modelIdValue;
    uintptr_t rawObject;
    uint16_t embeddedThumbnail;  // the companion is a sub-stream on the main stream
    // The disposal of the library that made the RAW object: its code stays loaded, so the object
    // can be disposed even after the tables were cleared or by a line other than the image's.
    qlDevDisposeRAWObjectFn* disposeRawObject;
};

// A cached record seen as bytes: the whole record and the data size it holds.
struct CachedSlot {
    uint8_t* record;
    uint32_t dataSize;
};

// The cached record of an id; a null record for ids that are not cached.
CachedSlot CachedRecordOf(ImageObject& object, uint16_t id);
bool IsCached(ImageObject& object, uint16_t id);
void ClearCachedRecord(ImageObject& object, uint16_t id);
// Fills the cached record from a whole record of the same id, cut to the cache's size.
void StoreCachedRecord(ImageObject& object, const uint8_t* record, uint32_t recordSize);
void SetCachedValue(ImageObject& object, uint16_t id, const void* data, uint32_t length);

// The cached kind, 0 while unknown.
uint8_t CachedKind(const ImageObject& object);
bool IsRawKind(uint8_t kind);
bool IsMovieKind(uint8_t kind);

// Objects are known by handle; any other handle is refused rather than followed.
ImageObject* NewImageObject();
ImageObject* ObjectOfHandle(uintptr_t handle);
uintptr_t HandleOf(const ImageObject* object);
void FreeImageObject(ImageObject* object);

}  // namespace ihl
