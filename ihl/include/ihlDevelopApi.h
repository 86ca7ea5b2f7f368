// The image handling library's develop side: develop parameters of RAW images, develops and
// thumbnails, conversions into image files, rotation, view encoding, histograms and tone curves,
// property strings, XMP ratings and saving. Every function is reached by name in the orvanIHL
// bundle or through the entry-point table.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Develop types and output kinds of IHL_Develop.
enum {
    IHL_DEVELOP_FULL = 0,
    IHL_DEVELOP_THUMBNAIL_OF_TIFF = 1,
    IHL_DEVELOP_PREVIEW = 4,
    IHL_DEVELOP_THUMBNAIL = 7
};

// Develop parameters (items, values and sets belong to the develop libraries).
int32_t IHL_IsSupportParamItem(uintptr_t handle, uint32_t item, uint32_t* answer);
// value: the item's value, or a pointer for the curves (0x5017) and the Tintset data (0x6010).
int32_t IHL_IsSupportParamValue(uintptr_t handle, uint32_t item, intptr_t value, uint32_t* answer);
int32_t IHL_GetSupportParamItemHead(uintptr_t handle, uint32_t* item);
int32_t IHL_GetSupportParamItemNext(uintptr_t handle, uint32_t* item);
int32_t IHL_GetSupportParamValueHead(uintptr_t handle, uint32_t item, int32_t* value);
int32_t IHL_GetSupportParamValueNext(uintptr_t handle, uint32_t item, int32_t* value);
int32_t IHL_GetParamValue(uintptr_t handle, int32_t set, uint32_t item, int32_t* value);
int32_t IHL_SetParamValue(uintptr_t handle, uint32_t item, intptr_t value);
int32_t IHL_ReflectParamValues(uintptr_t handle, uint32_t direction);
int32_t IHL_SetAllParamValueToAtCapture(uintptr_t handle);
int32_t IHL_CopyRawObjPrmToStrm(uintptr_t handle, qllStream* stream);
int32_t IHL_CopyStrmPrmToRawObj(qllStream* stream, uintptr_t handle);
int32_t IHL_UnFocusRAWObj(uintptr_t handle);
int32_t IHL_ReadParamValueFile(qllStream* file, uint32_t kind, uintptr_t handle);
int32_t IHL_WriteParamValueFile(uintptr_t handle, uint32_t kind, qllStream* file);
int32_t IHL_IsRelatedParamItem(uintptr_t handle, uint32_t item, uint32_t* answer);
int32_t IHL_IsSpatialParamItem(uintptr_t handle, uint32_t item, uint16_t* answer);
int32_t IHL_SetDevelopBehavior(uint32_t behaviour);

// Develops and thumbnails.
int32_t IHL_Develop(uintptr_t handle, uint32_t type, uint8_t outputKind, qlDevT_Dimension* dimension,
                    qllStream* output);

// Conversions, rotation and view encoding.
int32_t IHL_Convert(uintptr_t handle, qllStream* mainPixels, qllStream* thumbnailPixels, int32_t thumbnailWidth,
                    int32_t thumbnailHeight, uint8_t outputKind, const uint8_t* properties, const uint16_t* leaveOut,
                    qllStream* output);
int32_t IHL_RotateImage(qllStream* source, uint8_t kind, int16_t code, qllStream* destination);
int32_t IHL_EncodeView(qllStream* pixels, uint8_t outputKind, const int32_t* size, uint32_t unused,
                       qllStream* output);
int32_t IHL_DecodeView(uint32_t unused1, qllStream* jpeg, uint32_t unused2, uint8_t kind, qlDevT_Dimension* dimension,
                       qllStream* pixels);
int32_t IHL_EncodePlainJpegWithQ(qllStream* pixels, int32_t width, int32_t height, int32_t quality, qllStream* jpeg);
int32_t IHL_ConvertEx(uintptr_t handle, qllStream* mainPixels, const int32_t* mainSize, qllStream* thumbnailPixels,
                      const int32_t* thumbnailSize, uint8_t outputKind, qlRuntimeTypeProperty* const* properties,
                      const uint16_t* leaveOut, qllStream* output);

// Histograms and tone curves.
enum {
    IHL_HISTOGRAM_LUMINANCE = 0x1,
    IHL_HISTOGRAM_RED = 0x10,
    IHL_HISTOGRAM_GREEN = 0x100,
    IHL_HISTOGRAM_BLUE = 0x1000
};
int32_t IHL_GetHistgramData(qllStream* pixels, uint8_t kind, uint32_t flags, const qlSize* size, const qlRect* rect,
                            uint16_t normalise, uint32_t* luminance, uint32_t* red, uint32_t* green, uint32_t* blue);
int32_t IHL_NormalPosToLogPos(uint16_t position, uint16_t* result);
int32_t IHL_LogPosToNormalPos(uint16_t position, uint16_t* result);
int32_t IHL_NormalTblToLogTbl(const uint16_t* source, uint16_t* destination);
// points: qlDevT_Point records {x, y}, two 16-bit values each.
int32_t IHL_GetSplineArray(uint32_t modelId, uint16_t count, const void* points, uint16_t length, uint16_t maximum,
                           uint16_t* table);

// Property strings.
#pragma pack(push, 1)
typedef struct ihl_PropItemShowSetting {
    uint16_t propertyId;
    int16_t show;  // 1 shown, anything else hidden
    char name[512];
} ihl_PropItemShowSetting;
#pragma pack(pop)
// What the caller knows of an image's file for its property texts. The three texts are pointers,
// so they are pointer-wide here; the other words keep their 32 bits.
typedef struct ihl_PropStrFileInfo {
    const char* text[3];  // each may be null
    int32_t time[2];      // seconds of the platform clock; 0 unknown, -1 the last hour of 2035
    uint32_t stillLength;
    uint32_t movieLength;
    uint32_t word7;  // only the low 16 bits are used
    uint32_t word8;
} ihl_PropStrFileInfo;

int32_t IHL_CreatePropStrShowSettingObject(uint32_t unused, uintptr_t* handle);
int32_t IHL_DisposePropStrShowSettingObject(uintptr_t handle);
int32_t IHL_GetCurrentPropStrShowSetting(uintptr_t handle, uint32_t* count, ihl_PropItemShowSetting* entries);
int32_t IHL_ModifyPropStrShowSetting(uintptr_t handle, uint32_t count, const ihl_PropItemShowSetting* entries);
int32_t IHL_StartPropStrGettingSession(uint32_t user, uintptr_t image, uintptr_t showSetting,
                                       const ihl_PropStrFileInfo* fileInfo, int32_t* first, int32_t* last);
int32_t IHL_GetPropertyString(uint32_t unused, int32_t item, int32_t* line, char* name, char* value, char* unit);
int32_t IHL_EndPropStrGettingSession(void);
int32_t IHL_GetPropItemStrIdFromIndex(int32_t item, int32_t* id);
int32_t IHL_GetAllPropertyStrings(uintptr_t handle, const ihl_PropStrFileInfo* fileInfo, uint32_t* length,
                                  char* buffer);

// XMP rating and saving.
int32_t IHL_AppendXMPRating(uintptr_t handle, double rating, qllStream* destination, uint16_t* written,
                            uint32_t unused, uint16_t* second);

typedef struct ihl_PixelRecord {
    int32_t width;
    int32_t height;
    uint32_t unused;
    uint32_t byteCount;
    uint8_t* pixels;
} ihl_PixelRecord;
typedef struct ihl_SaveSettings {
    uint32_t outputKind;
    uint32_t qualityLevel;
    uint32_t property7;
    uint32_t leaveOut;
    uint32_t resolution;
    uint32_t property133;
    uint32_t profileLength;
    const uint8_t* profile;
} ihl_SaveSettings;
// Source and destination are file paths (the platform's URLs). The thumbnail may be null, or a
// record without pixels: the file is then saved without a thumbnail.
int32_t IHL_SaveImage(const char* source, const ihl_PixelRecord* main, const ihl_PixelRecord* thumbnail,
                      const ihl_SaveSettings* settings, const char* text, qlRuntimeTypeProperty* const* extra,
                      uint32_t unused, const char* destination);

#ifdef __cplusplus
}
#endif
