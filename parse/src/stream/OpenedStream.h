// The frame of the exports that work on a whole client stream: open it through its hook, run the
// operation on a parser stream over it, close it. A failing close replaces only a zero result.
#pragma once

#include <cstdint>

#include "stream/ClientStream.h"
#include "stream/ParserStream.h"

template <typename Operation>
int32_t qlRunOnOpenedStream(qllStream* stream, uint16_t mode, Operation operation)
{
    uint32_t err = 0;
    QllStream_Open(stream, mode, &err);
    if (err)
        return static_cast<int32_t>(err);
    qlClientAdapter adapter;
    qlParserStreamOnClient(stream, &adapter);
    int32_t result = operation(adapter);
    QllStream_Close(stream, &err);
    if (result == 0 && err)
        result = static_cast<int32_t>(err);
    return result;
}
