// The fixture of the AWB tests that set a table's words by hand: unit channel factors, no
// offsets and the identity transform, the table bound into the units all of them read. A test
// binds the further units it reads in its own SetUp.
#pragma once

#include <gtest/gtest.h>

#include "awb/AwbLibrary.h"
#include "support/AwbFixtures.h"

// Unit channel factors and the identity transform in the table, bound with the status into the
// units that every hand-table test reads.
inline void awbBindHandTable(AwbLibrary& library, AwbAdjTable& table, AwbStatus& status)
{
    for (int c = 0; c < 4; ++c)
        table.w[size_t(892 + c)] = 256;
    table.w[44] = 4096;  // identity transform
    table.w[47] = 4096;
    library.adj.SetEvalTable(&table, &status);
    library.adj.SetLocusTable(&table, &status);
    library.ctrl.SetTable(&table, &status);
}

struct AwbHandTable : ::testing::Test {
    AwbLibrary library{kTestAwbGeneration};
    AwbAdjTable table;
    AwbStatus status;

    void SetUp() override { awbBindHandTable(library, table, status); }
};
