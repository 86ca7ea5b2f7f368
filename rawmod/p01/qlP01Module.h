// The operations behind the module's five exports, with the develop-information reader passed
// in (the bundle's finds the parse library beside itself; a test's is linked in). Nothing here
// throws: every allocation is the no-throw kind and its failure a status.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qlP01RawInfo.h"
#include "qlRawModEntry.h"

namespace p01 {

// Opens the stream, reads the record through the reader and closes the stream again; checks it
// and fills the full and the one-sixth geometry where they are given. 96 without a record or a
// stream, 98 for a stream without open, close, read and seek, the open or close status, a parse
// status, else 45 when the file is not one of the two cameras (also when nothing could be read:
// no parse library, or not a heap file).
int32_t VkfPlay_ReadDevelopInfo(qllStream* stream, qlP01DevelopInfo* info, qlAwbGeometry* full,
                                qlAwbGeometry* reduced, qlDevelopInfoReader reader);

// The status of the read; on success a new RAW object in *out (3 when it cannot be had), else
// *out is left as it was.
int32_t qlP01CreateRawObject(qllStream* source, qlcRawInfo** out, qlDevelopInfoReader reader);
// 96 for a null object; else 0.
int32_t qlP01DisposeRawObject(qlcRawInfo* raw);
int32_t qlP01ReplaceStream(qlcRawInfo* raw, qllStream* source);
int32_t qlP01UnFocusRawObject(qlcRawInfo* raw);

// A develop of the object in a mode (2 a request's rectangle and scale, 1 or 0x200 a thumbnail,
// 0x100 one sixth, 7 the white balance alone, other modes without 0xF00 bits full size; a bit of
// 0xF0 asks for no output) into the output stream: 0, or the status of the first failure. A
// request's scale above 4096 is taken as 4096, one of zero or less refused with 96. params: the
// 484-byte block, repaired in place and receiving the white balance; null develops with the
// camera's settings.
int32_t qlP01Develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                     uint8_t* params, qllStream* out, qlDevelopInfoReader reader);

}  // namespace p01
