// Which camera line an image belongs to, and whether it is the maker's at all. Every call that
// reaches a camera library picks that line's table by these rules.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "ihlLineTables.h"

namespace ihl {

// The model id of a camera model name: the whole name must equal a row (terminator included,
// case-sensitive); no row gives 0. The name is read within its 32 bytes.
int32_t ModelIdOfName(const char* modelName);
// The size of a model's preview image; false when the model has none.
bool PreviewSizeOf(int32_t modelId, uint16_t* width, uint16_t* height);

// Second-line model ids: negative, 0x01140000 or 0x01668000.
bool IsSecondLineModel(int32_t modelId);
// The same, or a model name of the second line's SLR family.
bool IsSecondLine(int32_t modelId, const char* modelName);
// Whether the 32-byte name begins with the text, compared within its 32 bytes.
bool NameBeginsWith(const char* modelName, const char* prefix);

// The line rule on an image: by its model id (property 58) and cached model name; a failed read
// of the model id other than "not available" counts as the first line.
Line LineOf(ImageObject& object);
// The same from the cache alone, for the parse itself, which must not parse again.
Line LineOfCached(const ImageObject& object);

// The maker-camera test: 1 second line, 2 a maker camera of the first line, 0 otherwise.
uint32_t SourceKindOf(ImageObject& object);

// Whether the file's maker property names the maker exactly. 0 with the answer, 3 when memory
// runs out, or the status of the read.
int32_t MakerNameCheck(ImageObject& object, bool* isMaker);

}  // namespace ihl
