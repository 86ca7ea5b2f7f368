#include "firstline/qlFirstLineTables.h"

#include "firstline/qlFirstLineDevelopInfo.h"
#include "firstline/qlFirstLinePipeline.h"
#include "firstline/qlFirstLineReferenceWords.h"

namespace {

constexpr auto kWordsOf312 = firstline::makeWordsOf312();

// The line's tables as a profile of tables alone, so that the framework's builder makes them.
constexpr qlRawModCodec kTables[] = {{0, 312, kWordsOf312}, {0, 320}};

const qlRawModProfile kTableProfile = {
    "first line",
    kTables,
    {},
    {},
    0,
    kFirstLineTableVersion,
    kFirstLineTableWord3,
    firstline::kReferenceWords,
    &qlFirstLinePipeline,
    nullptr,
    &firstline::kDevelopInfoLayout,
};

}  // namespace

int32_t qlBuildFirstLineTable(uint16_t tableId, uint16_t out[QL_DEVELOP_TABLE_WORDS])
{
    return qlBuildReferenceTable(kTableProfile, tableId, out);
}
