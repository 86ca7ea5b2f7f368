/*
 * Parses the bytes as a memory file and hands the resulting records on as plain byte arrays, so
 * that the caller needs none of the parse library's declarations.
 */
#include "ParseStep.h"

#include <cstring>

#include "qlParse.h"
#include "support/ClientStreams.h"

namespace ptfuzz {

void parseFile(const std::vector<uint8_t>& data, ParsedFile& out)
{
    // The copies below take their length from the records, so a record that changes size has to
    // stop the build here.
    static_assert(sizeof(qlBaseViewProperties) == sizeof out.view);
    static_assert(sizeof(qlBaseFullViewProperties) == sizeof out.fullView);
    static_assert(sizeof(qlBaseMovieProperties) == sizeof out.movie);
    static_assert(sizeof(qlBasePictureProperties) == sizeof out.picture);
    static_assert(sizeof(qlBaseShootingProperties) == sizeof out.shooting);
    qltest::MemoryFile file(data), out1, out2, out3, thumbnail;
    // The parse status is not looked at; fields that a failed parse never reached go on as zeros.
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    QLParseThumbnailFileStreamEx2(file.stream(), static_cast<uint32_t>(data.size()), &view, &full, &movie, &picture,
                                  &shooting, out1.stream(), out2.stream(), out3.stream(), thumbnail.stream());
    std::memcpy(out.view, &view, sizeof view);
    std::memcpy(out.fullView, &full, sizeof full);
    std::memcpy(out.movie, &movie, sizeof movie);
    std::memcpy(out.picture, &picture, sizeof picture);
    std::memcpy(out.shooting, &shooting, sizeof shooting);
    // The first stream is dropped, as ParsedFile carries just the second and third.
    out.second = out2.data();
    out.third = out3.data();
}

}  // namespace ptfuzz
