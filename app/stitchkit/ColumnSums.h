// The column sums a box reduction keeps for each window of rows it has open: every byte
// of a row added to its column's sum. A decoded photo's every row passes through here, so
// the pass takes many bytes at a time where the processor has the instructions; each
// form gives the same sums as the plainest one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stitchkit {

// sums[i] += row[i] for i < n, modulo 2^16, on the widest instructions the processor has.
void AddRowToSums(uint16_t* sums, const uint8_t* row, size_t n);
// The same sixteen bytes at a time (SSE2, which every x86-64 processor has), thirty-two
// (AVX2, only where ProcessorHasAvx2()), and a byte at a time.
void AddRowToSumsSse2(uint16_t* sums, const uint8_t* row, size_t n);
void AddRowToSumsAvx2(uint16_t* sums, const uint8_t* row, size_t n);
void AddRowToSumsPlain(uint16_t* sums, const uint8_t* row, size_t n);

}  // namespace stitchkit
