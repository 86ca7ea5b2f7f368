// The develop library hands a module its parameter block in a form of its own; a module's
// working block takes its fields by a table: where each lies in the caller's block, its width
// and signedness there, where it goes and its width there. A narrower signed field widens with
// its sign, an unsigned one with zeros.
#pragma once

#include <stdint.h>

#include <span>

struct qlParamField {
    uint16_t from;
    uint8_t fromBytes;  // 1, 2 or 4
    bool isSigned;
    uint16_t to;
    uint8_t toBytes;    // 2 or 4
};

// A value the working block always takes.
struct qlParamConstant {
    uint16_t to;
    uint8_t bytes;
    int32_t value;
};

void qlCopyParamFields(std::span<const qlParamField> fields, const uint8_t* from, uint8_t* to);
void qlSetParamConstants(std::span<const qlParamConstant> constants, uint8_t* to);
