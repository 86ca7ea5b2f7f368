// One call of QLParseThumbnailFileStreamEx2 with every record and stream, as the image handling
// library makes it, and what came back.
//
// Tests compare 32-bit fields of the packed records through a copy (`+run.picture.fileNumber`):
// gtest's macros bind references, and such a field may sit where no reference may point.
#pragma once

#include <ctime>
#include <string>

#include "qlParse.h"
#include "support/ClientStreams.h"

namespace qltest {

struct ParseRun {
    int32_t status = -1;
    qlBaseViewProperties view{};
    qlBaseFullViewProperties fullView{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    MemoryFile out1, out2, out3, thumbnail;
    std::vector<RuntimeRecord> records() const { return runtimeRecords(out3.data()); }
    std::vector<RuntimeRecord> comments() const { return runtimeRecords(out2.data()); }
};

inline void parseFile(MemoryFile& file, ParseRun& run, uint32_t fileLength = 0)
{
    run.status = QLParseThumbnailFileStreamEx2(file.stream(), fileLength, &run.view, &run.fullView, &run.movie,
                                               &run.picture, &run.shooting, run.out1.stream(), run.out2.stream(),
                                               run.out3.stream(), run.thumbnail.stream());
}

// "YYYY:MM:DD HH:MM:SS" of the local calendar, as seconds.
inline int32_t localSeconds(const std::string& date)
{
    std::tm tm{};
    std::sscanf(date.c_str(), "%d:%d:%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return static_cast<int32_t>(std::mktime(&tm));
}

}  // namespace qltest
