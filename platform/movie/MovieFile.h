// The parts of a QuickTime movie file that our writer produces and our reader gives
// back: the movie and its tracks, each track's media, sample table and references.
// Writing lays the movie atom out from this model; reading fills the model from a file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct MovieEdit {
    uint32_t trackDuration = 0;  // in the movie's time scale
    int32_t mediaTime = 0;       // -1 for an empty edit
    uint32_t rate = 0x10000;     // 16.16 fixed: how fast the media plays in this edit
};

struct MovieSample {
    uint64_t offset = 0;  // from the start of the file
    uint32_t size = 0;
    uint32_t duration = 0;  // in the media's time scale
};

struct MovieTrack {
    uint32_t id = 0;
    // tkhd flags: 1 enabled, 2 in the movie, 4 in the preview, 8 in the poster.
    uint32_t flags = 0xF;
    std::string mediaType;   // the handler's subtype: "vide", "qtvr", "pano"
    std::string handlerName;
    uint32_t width = 0, height = 0;  // whole pixels
    uint16_t volume = 0;             // 8.8 fixed; 0x100 is full
    int16_t layer = 0;
    uint32_t duration = 0;           // in the movie's time scale
    uint32_t mediaTimeScale = 600;
    uint64_t mediaDuration = 0;
    std::vector<MovieEdit> edits;
    // The first sample description, from its size field on (format at bytes 4-7).
    std::vector<uint8_t> sampleDescription;
    std::vector<MovieSample> samples;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> references;  // tref

    std::string format() const;  // the sample description's format code
    const std::vector<uint32_t>* Reference(const std::string& type) const;
};

struct Movie {
    uint32_t timeScale = 600;
    uint32_t duration = 0;
    uint32_t nextTrackId = 1;
    int64_t creationTime = 0;  // seconds since 1970-01-01; 0 when building stamps the present moment
    std::vector<MovieTrack> tracks;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> userData;  // udta items

    const MovieTrack* TrackOfType(const std::string& mediaType) const;
    const std::vector<uint8_t>* UserData(const std::string& type) const;
};

// The 'moov' atom of the movie; samples keep the offsets they were given.
std::vector<uint8_t> BuildMovieAtom(const Movie& movie);

// Reads the movie atom of a file (wherever it lies) into a model; false, with a reason,
// for a file that is not a sound movie.
bool ReadMovieFile(const std::string& path, Movie& movie, std::string& reason);
// The same, from the movie atom's bytes (from its size field on).
bool ParseMovieAtom(const uint8_t* data, size_t size, Movie& movie, std::string& reason);

// One sample's bytes from the file.
bool ReadSampleBytes(const std::string& path, const MovieSample& sample, std::vector<uint8_t>& out);

}  // namespace platform
