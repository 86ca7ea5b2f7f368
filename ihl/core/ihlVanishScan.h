// Which embedded data of a JPEG file a rewrite would lose, found from its marker segments.
#pragma once

#include <stdint.h>

#include "qllStream.h"

namespace ihl {

enum class RewriteKind : uint32_t { Rotation = 1, Other = 2 };

// The code of an application segment from its first bytes: 1 Exif, 2 XMP, 3 MPF, 4 ICC profile,
// 5 IPTC in an image-resource block, 0 anything else.
int SegmentCode(const uint8_t* data, uint32_t length);

// The flags of one segment by the rule table of the rewrite; seen tracks the Exif and XMP
// segments already met in this file.
uint32_t SegmentFlags(RewriteKind kind, uint16_t marker, int code, int makerFlag, bool seen[6]);

// Scans the stream's segments up to the start of scan and ORs their flags.
int32_t ScanVanishingSegments(qllStream* stream, RewriteKind kind, int makerFlag, uint32_t* flags);

}  // namespace ihl
