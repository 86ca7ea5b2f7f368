// The maker's cameras embed a JPEG thumbnail in the user data of the movies they record: the
// compressor atom names the maker's codec, the thumbnail atom holds the picture.
#include <cstdint>
#include <cstring>

#include "ihlImageHandling.h"
#include "ihlParseSteps.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"
#include "bytes/qlByteOrder.h"

namespace ihl {

namespace {

constexpr int32_t kNoThumbnail = IHL_ERR_NOT_SUPPORTED;

bool isType(const uint8_t* header, const char* type)
{
    return std::memcmp(header + 4, type, 4) == 0;
}

enum class State { Top, InMovie, InUserData, MakerCodec };

// Walks atom headers from the start: into the movie atom, into its user data, past the maker's
// compressor atom to the thumbnail atom. Anything that does not fit ends the walk.
int32_t walkAtoms(qllStream* main, uint32_t fileLength, MovieThumbnail* found)
{
    State state = State::Top;
    uint64_t position = 0;
    for (;;) {
        uint8_t header[8];
        if (position + sizeof header > fileLength || position > uint64_t(INT32_MAX) ||
            StreamSeek(main, QLL_SEEK_START, int32_t(position)) != 0 ||
            StreamReadExact(main, header, sizeof header) != 0)
            return kNoThumbnail;
        const uint32_t size = qlLoadBE32(header);
        if (size <= 7)
            return kNoThumbnail;
        const uint64_t afterHeader = position + sizeof header;
        const uint64_t next = position + size;
        if (state == State::Top && isType(header, "moov")) {
            state = State::InMovie;
            position = afterHeader;
            continue;
        }
        if (state == State::InMovie && isType(header, "udta")) {
            state = State::InUserData;
            position = afterHeader;
            continue;
        }
        if (state == State::InUserData && isType(header, "ctyp"))
            return kNoThumbnail;
        if (state == State::InUserData && isType(header, "XQCV")) {
            uint8_t codec[12];
            if (StreamReadExact(main, codec, sizeof codec) != 0)
                return kNoThumbnail;
            if (std::memcmp(codec, "OrvanAVC", 8) == 0)
                state = State::MakerCodec;
            position = next;
            continue;
        }
        if (state == State::MakerCodec && isType(header, "XQTH")) {
            uint8_t lengthField[8];
            if (StreamReadExact(main, lengthField, sizeof lengthField) != 0)
                return kNoThumbnail;
            const uint64_t start = afterHeader + sizeof lengthField;
            const uint32_t length = qlLoadBE32(lengthField);
            // The range comes from the file: it must lie inside it.
            if (length == 0 || start + length > fileLength)
                return kNoThumbnail;
            *found = {static_cast<uint32_t>(start), length};
            return 0;
        }
        position = next;
    }
}

}  // namespace

int32_t FindMovieThumbnail(qllStream* main, MovieThumbnail* found)
{
    if (main == nullptr)
        return IHL_ERR_NULL_POINTER;
    if (qllStatus status = StreamOpen(main, QLL_OPEN_READ); status != 0)
        return status;
    int32_t result = kNoThumbnail;
    uint32_t fileLength = 0;
    uint8_t tag[4];
    if (StreamEnd(main, &fileLength) == 0 && StreamSeek(main, QLL_SEEK_START, 28) == 0 &&
        StreamReadExact(main, tag, sizeof tag) == 0 && std::memcmp(tag, "moov", 4) == 0)
        result = walkAtoms(main, fileLength, found);
    StreamClose(main);
    return result;
}

int32_t MovieSearch(ImageObject& object)
{
    if (object.companion != nullptr)
        return kNoThumbnail;
    MovieThumbnail thumbnail{};
    if (int32_t status = FindMovieThumbnail(object.main, &thumbnail); status != 0)
        return status;
    qllStream* sub = ihl_CreateSubStream(object.main, thumbnail.start, thumbnail.length, object.main->progressMode);
    object.companion = sub;
    object.embeddedThumbnail = sub != nullptr ? 1 : 0;
    return sub != nullptr ? 0 : IHL_ERR_NO_MEMORY;
}

}  // namespace ihl
