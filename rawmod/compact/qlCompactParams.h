// The caller's parameter block and the modules of the later compact generation: the develop
// library's 486-byte block turned into the 306-byte working block, and the white-balance result
// given back. Every module of the generation reads and writes the same fields.
#pragma once

#include "qlDevelopRecords.h"

enum { QL_COMPACT_CALLER_BLOCK_BYTES = 486 };

// given: the caller's block, or null (the working block then stays all zero).
void qlCompactTakeParams(const qlcDevelopParams* given, qlcDevelopParams& block);
// The result flag to caller offset 54 and the 18-byte result (flag and four gains) to 58 ... 75.
void qlCompactGiveResult(const qlcDevelopParams& block, qlcDevelopParams& given);
