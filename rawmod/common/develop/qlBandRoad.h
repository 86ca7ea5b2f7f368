// What a develop in bands is made of, whatever builds its lines: each thread's maker of lines
// (started at a line, moved on a line at a time, writing its current line), the develop's way
// of making more of them for other threads, and the reports a writer makes between lines.
#pragma once

#include <stdint.h>

#include <memory>

#include "qllStream.h"

// One thread's lines: after StartAt(line) or GetLine(line) its current line is line, and
// WriteLine writes it with one call of the stream's write operation.
class qlBandLines {
public:
    virtual ~qlBandLines() = default;
    // -1 (or any line above the develop's first) before the first start.
    virtual int32_t CurrentLine() const = 0;
    virtual int32_t StartAt(int32_t line) = 0;
    // Moves on by exactly one line.
    virtual int32_t GetLine(int32_t line) = 0;
    virtual int32_t WriteLine(qllStream* stream) = 0;
};

// The develop's lines on the calling thread, and the lines of the other threads, each made from
// data of its own so that they may run at once.
class qlBandRoad {
public:
    virtual ~qlBandRoad() = default;
    // The calling thread's lines; null when they cannot be had.
    virtual qlBandLines* First() = 0;
    // The calling thread's lines built anew, once the other threads have let their memory go.
    virtual int32_t RebuildFirst() = 0;
    // Has every buffer the calling thread's lines need, before other threads ask for theirs.
    virtual int32_t HaveBuffers() = 0;
    // The lines a start inside the develop must run before its lines are those of one started at
    // the develop's first line.
    virtual int32_t LinesToSettle() const = 0;
    // Another thread's lines, called on that thread; null when they cannot be had.
    virtual std::unique_ptr<qlBandLines> Make() = 0;
};

// The progress reports of a develop's lines, made by whoever writes them, in line order, each
// before its line.
class qlLineReports {
public:
    virtual int32_t Line(int32_t line) = 0;

protected:
    ~qlLineReports() = default;
};
