#include "support/StreamCalls.h"

#include <gtest/gtest.h>

namespace rawtest {

void StreamCalls::Take(CaptureStream& out)
{
    bytes = std::move(out.bytes);
    writeSizes = std::move(out.writeSizes);
    reports = std::move(out.reports);
    opens = out.opens;
    closes = out.closes;
}

void expectSameCalls(const StreamCalls& one, const StreamCalls& many, const std::string& what)
{
    EXPECT_EQ(many.status, one.status) << what;
    EXPECT_EQ(many.writeSizes, one.writeSizes) << what;
    EXPECT_TRUE(many.bytes == one.bytes) << what << ": the bytes written differ";
    EXPECT_EQ(many.reports, one.reports) << what;
    EXPECT_EQ(many.opens, one.opens) << what;
    EXPECT_EQ(many.closes, one.closes) << what;
}

}  // namespace rawtest
