// The line stages both develop paths share once they have their colour lines, their luminance and
// their level: chroma suppression and filtering of the colour lines, the four sharpening details
// of the detail source weighed by the level, the output luminance, the conversion to R, G and B
// with the tone tables, and the writing of an output row. The work memory of a path (its lines,
// queues and tables) is registered, so that one release frees it.
#pragma once

#include <stdint.h>

#include <memory>

#include "qlP01LineQueue.h"
#include "qlP01PathSetup.h"
#include "qlP01WorkBuffers.h"

namespace p01 {

// What a path acquired, released in one call: its registered blocks, its memory stream and the
// two streams it opened.
struct VkfPlay_PathHold {
    VkfPlay_PathHold();
    VkfPlay_PathHold(const VkfPlay_PathHold&) = delete;
    VkfPlay_PathHold& operator=(const VkfPlay_PathHold&) = delete;
    // Releases everything; a close that fails replaces the status. The status.
    int32_t Release(int32_t status);
    // Opens the source for reading and the output for writing and records each; 98 for a stream
    // without the operations a path needs, else the first open's status.
    int32_t Open(qllStream* source, qllStream* output);

    VkfPlay_BufferRegistry registry;
    VkfPlay_OpenStreams opened;
    VkfPlay_StreamGuard guard;
};

// The path's copy of the parameters (body and settings resolved), or null without memory.
std::unique_ptr<VkfPlay_PathParams> VkfPlay_NewPathParams(const uint8_t* body, const qlP01DevelopInfo* info);

struct VkfPlay_PathTables {
    uint16_t* luminanceTone;
    int16_t* rgbTone;
    int16_t* chromaLimit;
    int16_t* detail1;
    int16_t* detail2;
    int16_t* detail3;
    int16_t* detail4;
    int16_t* levelGain;
    int16_t* highlight;
};

struct VkfPlay_PathStages {
    uint16_t width = 0;
    uint8_t outputKind = 0;
    const VkfPlay_PathParams* params = nullptr;
    VkfPlay_PathTables tables{};
    bool median = false;               // the full-size path cleans the chroma by its median
    int16_t outputHigh = 8191;         // the clamp of the output luminance before it is queued

    VkfPlay_LineQueue colour[3]{};     // differences R, B and the colour luminance, 3 lines
    VkfPlay_LineQueue medianQueue[3]{};
    VkfPlay_LineQueue chroma[3]{};     // 9 lines
    VkfPlay_LineQueue level{};         // 9 lines
    VkfPlay_LineQueue base{};          // 6 lines
    VkfPlay_LineQueue detail[3]{};     // 9 lines
    VkfPlay_LineQueue outputLuma{};    // 5 or 7 lines

    int16_t* colourLine[3]{};
    int16_t* chromaLine[3]{};          // the filtered chroma-path lines at the chroma centre
    int16_t* scratch = nullptr;
    int16_t* detailLine[4]{};
    uint16_t* spread = nullptr;
    int16_t* rgb[3]{};
    int16_t* cr = nullptr;
    int16_t* cb = nullptr;
    uint16_t* y = nullptr;
    uint16_t* interleaved = nullptr;
    uint8_t* bytes = nullptr;
};

// Lines, queues (the output luminance queue of outputLines) and tables, the tables built.
int32_t VkfPlay_CreatePathStages(VkfPlay_PathStages* stages, uint16_t width, uint16_t outputWidth,
                                 uint16_t outputLines, bool median, VkfPlay_StreamGuard* guard,
                                 VkfPlay_BufferRegistry* registry);

// Line c of the colour queues suppressed in the highlights of the level line, filtered (after the
// median, when the path has one) and queued; the chroma lines are filtered when the chroma queues'
// centre is valid.
void VkfPlay_ChromaStage(VkfPlay_PathStages* stages, int16_t c, const uint16_t* levelLine);

// The base luminance and the detail source queued, the sharpening details made and weighed, and
// the output luminance queued when the details' centre is valid.
void VkfPlay_DetailStage(VkfPlay_PathStages* stages, const int16_t* baseLine, const int16_t* detailSource);

// Line s of the output luminance with the filtered chroma lines to R, G and B (0 ... 8191).
void VkfPlay_OutputStage(VkfPlay_PathStages* stages, int16_t s);

// The output area's samples of the R, G and B lines interleaved and written as one row: 8-bit
// (>> 5), or 16-bit (x 8 + 7) for the 16-bit kinds when sixteen is set. The write's status.
int32_t VkfPlay_WriteOutputRow(VkfPlay_PathStages* stages, qllStream* out, uint16_t left, uint16_t outputWidth,
                               bool sixteen);

// Where a path's rows go: line numbers count from rowsAbove rows above the plane; the rows below
// the output area's top are written from its left, outputWidth samples; the percentage of a line
// is ((line + top) x 100 + 100) / planeHeight, reported when above lowestPercent.
struct VkfPlay_RowPlan {
    int32_t rowsAbove;
    int32_t top;
    uint16_t left;
    uint16_t outputWidth;
    int32_t planeHeight;
    int32_t lowestPercent;
    bool sixteen;
};

// Line s to R, G and B, written when its row lies below the area's top, and its percentage
// reported when it is a multiple of 16 below 100. The write's or the report's status.
int32_t VkfPlay_EmitRow(VkfPlay_PathStages* stages, qllStream* out, int16_t line, const VkfPlay_RowPlan& plan);

// The report of line's percentage when it is a multiple of 16 below 100 and above the plan's
// lowest; the report's status.
int32_t VkfPlay_ReportRow(const qllStream* out, int32_t line, const VkfPlay_RowPlan& plan);

// A report of the percentage when the stream asks for every step and has a callback; the status.
int32_t VkfPlay_ReportPercent(const qllStream* out, uint16_t percent);
// The final report of 100, made unless the stream wants no reports or has no callback.
int32_t VkfPlay_ReportDone(const qllStream* out);

}  // namespace p01
