// A value that a camera file already stores, found by the property writer's locating walk, and
// the few ways the writer changes one. Every change stays inside the stored length: nothing is
// added, grown or moved.
#pragma once

#include <cstdint>

struct qlLocatedValue {
    uint8_t* data = nullptr;  // the stored bytes, in the file's byte order
    uint32_t length = 0;      // stored length in bytes
    uint16_t type = 0;        // TIFF type; heap records get the type their format bits mean
    bool bigEndian = false;
    bool modified = false;

    bool stored() const { return data && length > 0; }
    bool atLeast(uint32_t bytes) const { return stored() && length >= bytes; }
};

// Copies n bytes from host order into file order: whole 32-bit units for LONG, RATIONAL, SLONG
// and SRATIONAL, whole 16-bit units for SHORT, bytes for every other type.
void qlCopyOrdered(uint8_t* destination, const void* source, uint32_t n, uint16_t type, bool swap);

// The property's bytes, at most the stored length, with the stored type (or the one given).
void qlWriteGeneric(qlLocatedValue* v, const void* source, uint32_t n);
void qlWriteGenericAs(qlLocatedValue* v, const void* source, uint32_t n, uint16_t type);
// One 16-bit element of a SHORT array (element 0 is the array's length); skipped when the stored
// array is shorter than 2 (i + 1) bytes.
void qlWriteElement(qlLocatedValue* v, uint32_t i, uint16_t value);
uint16_t qlReadElement(const qlLocatedValue* v, uint32_t i);
// A 32-bit word at a byte offset, in the file's order; skipped when it would pass the end.
void qlWriteWordAt(qlLocatedValue* v, uint32_t byteOffset, uint32_t value);
uint32_t qlReadWordAt(const qlLocatedValue* v, uint32_t byteOffset);
// Clears the stored value and puts `n` text bytes at `at`; the last stored byte becomes 0.
void qlWriteTerminatedText(qlLocatedValue* v, uint32_t at, const void* text, uint32_t n, bool clear);

// The TIFF type that the format bits of a heap record tag stand for.
uint16_t qlHeapRecordType(uint16_t tag);

// x rounded to the nearest integer, halves away from zero.
int32_t qlNearest(double x);
