// The self-contained develops the outside RAW editor calls: a file path in, a file or the
// editor's buffer out, everything made and disposed of inside the call.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qllStream.h"

class qlcRawInfo;

// One full develop of the EC137 active area as 16-bit RGB: 3264 x 2448 pixels x 6 bytes.
constexpr uint32_t kEditorBufferBytes = 0x2DB8800;

// The module's own exports the editor's develops run through.
struct qlEditorModule {
    int32_t (*create)(qllStream* rawFile, qlcRawInfo** out);
    int32_t (*develop)(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                       qlcDevelopParams* params, qllStream* out);
    int32_t (*dispose)(qlcRawInfo* raw);
};

// What the editor asks for: the whole image, or a rectangle (inclusive, in output pixels
// relative to the active area's origin) at a scale in 1/4096.
struct qlEditorRequest {
    bool preview = false;
    int32_t left = 0, right = 0, top = 0, bottom = 0, scale = 0;
};

// Where the lines go: a file path, or the editor's buffer of kEditorBufferBytes.
struct qlEditorTarget {
    const char* path = nullptr;
    void* buffer = nullptr;
};

// 34 when a stream cannot be made; else the create's status when it failed, else the
// develop's. A file is written under a temporary name beside the destination and takes the
// destination's name only when the develop succeeded, so a failed develop leaves whatever was
// there before; the buffer is never written past its capacity.
int32_t qlEditorDevelop(const qlEditorModule& module, const char* sourcePath, const qlEditorRequest& request,
                        const qlEditorTarget& target);
