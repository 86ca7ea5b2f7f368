// Bounded copies: none writes more than destinationSize bytes.
#pragma once

#include <cstdint>

int32_t qlCopyStringN(char* destination, int32_t destinationSize, const char* source, int32_t n);
int32_t qlCopyString(char* destination, int32_t destinationSize, const char* source);
int32_t qlCopyBytes(void* destination, int32_t destinationSize, const void* source, int32_t n);

// Copies at most capacity - 1 bytes of a text that need not be terminated within `available`
// bytes, and always terminates: the fixed text fields of the output records.
void qlCopyTextField(char* destination, uint32_t capacity, const void* source, uint32_t available);
