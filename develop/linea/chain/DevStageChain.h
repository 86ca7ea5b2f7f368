// The output stage chain: a short stack of stage streams in front of a client's stream, so that a
// producer of plain RGB lines (8-bit samples, line kind 4, or 16-bit samples, line kind 7) can
// write into it whatever image kind the client asked for: lines of either depth, a file encoded by
// the codec library (kinds 2 and 3) or a 24-bit BMP (13 bottom-up, 14 top-down). Built the other
// way (direction 1), the chain reads such a source back as lines of the wanted kind.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

constexpr uint16_t kChainInput = 1;
constexpr uint16_t kChainRefused = 2;
constexpr uint16_t kChainOutput = 3;

// The context of the chain head.
struct qlDevStageChain {
    qllStream* firstStage;  // where the head forwards every operation; the target when no stage is needed
    uint8_t format;
    qllStream* codecStage;
    qllStream* bmpStage;
    qllStream* monoToRgbStage;
    qllStream* narrowingStage;
    qllStream* wideningStage;
};

// Null for a null target or description, a line kind other than 4 and 7, direction 2, an image
// kind the chain does not know, or a stage that cannot be made; nothing made survives a failure.
qllStream* qlDevCreateStageChain(qllStream* target, uint16_t direction, qlBaseFullViewProperties* description,
                                 uint8_t lineKind);
// Disposes the stages and the head, closing nothing: 98 for null, else the first stage's failure.
int32_t qlDevDisposeStageChain(qllStream* head);

// The stages, each on the stream it wraps.
qllStream* qlDevCreateChainCodecStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description);
qllStream* qlDevCreateChainBmpStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description);
qllStream* qlDevCreateNarrowingStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description);
qllStream* qlDevCreateWideningStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description);
qllStream* qlDevCreateMonoToRgbReadStage(qllStream* wrapped, uint16_t direction,
                                         qlBaseFullViewProperties* description);
int32_t qlDevDisposeChainCodecStage(qllStream* stage);
int32_t qlDevDisposeChainBmpStage(qllStream* stage);
int32_t qlDevDisposeChainLineStage(qllStream* stage);

}  // namespace devlib
