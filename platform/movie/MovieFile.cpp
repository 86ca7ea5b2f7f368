/*
 * Turns a Movie into the bytes of a 'moov' atom and reads one back. Writing walks the movie top
 * down, header, tracks and user data, with each track writing its own media and sample table;
 * atoms nest by pairing every Open with a Close, innermost first. Reading first builds a tree of
 * atoms, then picks the needed ones by path and decodes their fields by position, so a change to a
 * field's place on one side has to be made on the other. Sample data itself is not part of this:
 * samples carry absolute file offsets, which ReadSampleBytes uses to fetch them.
 */
#include "movie/MovieFile.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "movie/AtomReader.h"
#include "movie/AtomWriter.h"

namespace platform {

namespace {

// Seconds from 1904-01-01, the movie format's epoch, to 1970-01-01.
constexpr uint32_t kMacEpochOffset = 2082844800u;

// Movie headers keep their times in 32 bits from 1904, which runs out in 2040: later times
// stay at the last second it can hold rather than wrapping back to 1904.
uint32_t MovieTime(int64_t unixTime)
{
    // Done in 64 bits so that neither end wraps: Unix time 0 becomes 2082844800, and the last time
    // that fits is 4294967295 - 2082844800 = 2212122495.
    const int64_t t = unixTime + kMacEpochOffset;
    return t < 0 ? 0 : t > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(t);
}

void Matrix(AtomWriter& w)
{
    // The identity: 16.16 for a, b, c, d, tx, ty and 2.30 for u, v, w.
    const uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (uint32_t v : m)
        w.BE32(v);
}

// The two times are creation and modification, given the same value. ParseMovieAtom skips through
// this layout by byte counts, so the fields' order and widths must match there.
void WriteHeader(AtomWriter& w, const Movie& movie, uint32_t now)
{
    size_t at = w.OpenFull("mvhd");
    w.BE32(now), w.BE32(now);
    w.BE32(movie.timeScale);
    w.BE32(movie.duration);
    w.BE32(0x10000);  // preferred rate 1.0
    w.BE16(0x100);    // preferred volume 1.0
    w.Zeros(10);
    Matrix(w);
    w.Zeros(24);  // preview, poster, selection and current times
    w.BE32(movie.nextTrackId);
    w.Close(at);
}

// Used both for the media handler ('mhlr', with the track's media type) and for the data handler
// ('dhlr'). The name is a Pascal string, its length byte in front, and ReadTrack reads it in that
// form.
void WriteHandler(AtomWriter& w, const char* componentType, const std::string& subtype,
                  const std::string& name)
{
    size_t at = w.OpenFull("hdlr");
    w.Code(componentType);
    w.Code(subtype.c_str());
    w.Code("appl");
    w.BE32(0), w.BE32(0);
    w.U8(uint32_t(name.size()));
    w.Append(name.data(), name.size());
    w.Close(at);
}

void WriteSampleTable(AtomWriter& w, const MovieTrack& track)
{
    size_t stbl = w.Open("stbl");
    size_t stsd = w.OpenFull("stsd");
    // The table has one description, stored as a complete entry with its own size and type in
    // front, as ReadTrack captures it.
    w.BE32(1);
    w.Append(track.sampleDescription);
    w.Close(stsd);

    // Time to sample: runs of samples of one duration.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    // Neighbouring samples of equal duration share an entry: durations 100, 100, 200 give the
    // pairs (2, 100) and (1, 200).
    for (const MovieSample& s : track.samples) {
        if (!runs.empty() && runs.back().second == s.duration)
            ++runs.back().first;
        else
            runs.push_back({1, s.duration});
    }
    size_t stts = w.OpenFull("stts");
    w.BE32(uint32_t(runs.size()));
    for (auto& [count, duration] : runs)
        w.BE32(count), w.BE32(duration);
    w.Close(stts);

    // One sample a chunk: every sample is placed by its own offset.
    size_t stsc = w.OpenFull("stsc");
    // A single entry is enough, since an entry holds until the next one: from chunk 1 on, one
    // sample a chunk, description 1. With no samples there are no chunks, and the table is empty.
    w.BE32(track.samples.empty() ? 0 : 1);
    if (!track.samples.empty())
        w.BE32(1), w.BE32(1), w.BE32(1);
    w.Close(stsc);

    size_t stsz = w.OpenFull("stsz");
    // A zero common size means that the samples' sizes are listed one by one.
    w.BE32(0);
    w.BE32(uint32_t(track.samples.size()));
    for (const MovieSample& s : track.samples)
        w.BE32(s.size);
    w.Close(stsz);

    // One offset beyond 32 bits moves the whole table to 64-bit entries, because the atom's type
    // fixes the width for all of them.
    bool wide = false;
    for (const MovieSample& s : track.samples)
        wide = wide || s.offset > 0xFFFFFFFFull;
    size_t stco = w.OpenFull(wide ? "co64" : "stco");
    w.BE32(uint32_t(track.samples.size()));
    for (const MovieSample& s : track.samples)
        wide ? w.BE64(s.offset) : w.BE32(uint32_t(s.offset));
    w.Close(stco);
    w.Close(stbl);
}

// Video has its own media header; every other media type gets the generic one. The data handler,
// data reference and sample table after it are the same for both.
void WriteMediaInformation(AtomWriter& w, const MovieTrack& track)
{
    size_t minf = w.Open("minf");
    if (track.mediaType == "vide") {
        size_t vmhd = w.OpenFull("vmhd", 0, 1);
        w.BE16(0x40);  // dither copy
        w.BE16(0x8000), w.BE16(0x8000), w.BE16(0x8000);
        w.Close(vmhd);
    } else {
        size_t gmhd = w.Open("gmhd");
        size_t gmin = w.OpenFull("gmin");
        w.BE16(0x40);
        w.BE16(0x8000), w.BE16(0x8000), w.BE16(0x8000);
        w.BE16(0), w.BE16(0);  // balance, reserved
        w.Close(gmin);
        w.Close(gmhd);
    }
    WriteHandler(w, "dhlr", "alis", "Alias Data Handler");
    size_t dinf = w.Open("dinf");
    size_t dref = w.OpenFull("dref");
    w.BE32(1);
    size_t alis = w.OpenFull("alis", 0, 1);  // flag 1: the data is in this file
    w.Close(alis);
    w.Close(dref);
    w.Close(dinf);
    WriteSampleTable(w, track);
    w.Close(minf);
}

// The track header and the edits count time in the movie's scale, the media header in the track's
// own, so `duration` and `mediaDuration` may differ for the same length.
void WriteTrack(AtomWriter& w, const MovieTrack& track, uint32_t now)
{
    size_t trak = w.Open("trak");
    size_t tkhd = w.OpenFull("tkhd", 0, track.flags);
    w.BE32(now), w.BE32(now);
    w.BE32(track.id);
    w.BE32(0);
    w.BE32(track.duration);
    w.Zeros(8);
    w.BE16(uint16_t(track.layer));
    w.BE16(0);  // alternate group
    w.BE16(track.volume);
    w.BE16(0);
    Matrix(w);
    // Sizes are 16.16 fixed point, so the whole pixels go in the upper half: 320 is written as
    // 0x01400000.
    w.BE32(track.width << 16);
    w.BE32(track.height << 16);
    w.Close(tkhd);

    // Edit and reference atoms are left out when there is nothing to put in them; ReadTrack takes
    // them as optional.
    if (!track.edits.empty()) {
        size_t edts = w.Open("edts");
        size_t elst = w.OpenFull("elst");
        w.BE32(uint32_t(track.edits.size()));
        for (const MovieEdit& e : track.edits)
            w.BE32(e.trackDuration), w.BE32(uint32_t(e.mediaTime)), w.BE32(e.rate);
        w.Close(elst);
        w.Close(edts);
    }
    if (!track.references.empty()) {
        size_t tref = w.Open("tref");
        // The reference's kind is the type of the inner atom, and its payload is nothing but track
        // ids. The reader gets their number from the atom's size.
        for (const auto& [type, ids] : track.references) {
            size_t ref = w.Open(type.c_str());
            for (uint32_t id : ids)
                w.BE32(id);
            w.Close(ref);
        }
        w.Close(tref);
    }

    size_t mdia = w.Open("mdia");
    size_t mdhd = w.OpenFull("mdhd");
    w.BE32(now), w.BE32(now);
    w.BE32(track.mediaTimeScale);
    w.BE32(uint32_t(track.mediaDuration));
    w.BE16(0);       // language
    w.BE16(0);       // quality
    w.Close(mdhd);
    WriteHandler(w, "mhlr", track.mediaType, track.handlerName);
    WriteMediaInformation(w, track);
    w.Close(mdia);
    w.Close(trak);
}

// ---- reading ---------------------------------------------------------------

struct Parsed {
    const uint8_t* data;
    uint64_t base;  // file offset of data[0]
};

// The reader is limited to this one atom's payload, which keeps a wrong count in a table from
// running into the next atom.
ByteReader Payload(const Parsed& p, const Atom& atom)
{
    return ByteReader(p.data + (atom.payloadOffset() - p.base), size_t(atom.payloadSize()));
}

// Fills `track` from one 'trak' atom, or gives a reason and returns false when a required atom is
// absent or its tables disagree. The order in the sample table matters: sizes create the samples,
// and only then can durations and offsets be assigned to them.
bool ReadTrack(const Parsed& p, const Atom& trak, MovieTrack& track, std::string& reason)
{
    const Atom* tkhd = FindAtom(trak.children, "tkhd");
    const Atom* mdhd = FindAtom(trak.children, "mdia/mdhd");
    const Atom* hdlr = FindAtom(trak.children, "mdia/hdlr");
    const Atom* stbl = FindAtom(trak.children, "mdia/minf/stbl");
    if (!tkhd || !mdhd || !hdlr || !stbl) {
        reason = "a track lacks its header, media or sample table";
        return false;
    }
    ByteReader t = Payload(p, *tkhd);
    // The first byte is the version, which the mask drops; the other three are the flags.
    track.flags = t.BE32() & 0xFFFFFF;
    t.Skip(8);
    track.id = t.BE32();
    t.Skip(4);
    track.duration = t.BE32();
    t.Skip(8);
    track.layer = int16_t(t.BE16());
    t.Skip(2);
    track.volume = t.BE16();
    // Passes 2 reserved bytes and the 36 of the matrix, nine 32-bit values, which is not kept.
    t.Skip(2 + 36);
    track.width = t.BE32() >> 16;
    track.height = t.BE32() >> 16;

    ByteReader m = Payload(p, *mdhd);
    m.Skip(12);
    track.mediaTimeScale = m.BE32();
    track.mediaDuration = m.BE32();

    ByteReader h = Payload(p, *hdlr);
    h.Skip(8);
    track.mediaType = h.Code();
    h.Skip(12);
    uint8_t nameLength = h.U8();
    // The name is taken only if all of it is there; otherwise it stays as it was and the track is
    // still accepted.
    if (h.Has(nameLength))
        track.handlerName.assign(reinterpret_cast<const char*>(h.here()), nameLength);

    if (const Atom* elst = FindAtom(trak.children, "edts/elst")) {
        ByteReader e = Payload(p, *elst);
        e.Skip(4);
        uint32_t count = e.BE32();
        for (uint32_t i = 0; i < count && e.ok(); ++i) {
            MovieEdit edit;
            edit.trackDuration = e.BE32();
            // Signed, since a media time of -1 marks an empty edit, a stretch of the track that
            // shows nothing.
            edit.mediaTime = int32_t(e.BE32());
            edit.rate = e.BE32();
            // Tested again after the reads, so an entry cut off halfway is not stored.
            if (e.ok())
                track.edits.push_back(edit);
        }
    }
    if (const Atom* tref = FindAtom(trak.children, "tref"))
        for (const Atom& ref : tref->children) {
            ByteReader r = Payload(p, ref);
            std::vector<uint32_t> ids;
            // Stops at fewer than four bytes, so a ragged end is ignored rather than read as an
            // id.
            while (r.remaining() >= 4)
                ids.push_back(r.BE32());
            track.references.push_back({ref.type, ids});
        }

    const Atom* stsd = FindAtom(stbl->children, "stsd");
    const Atom* stts = FindAtom(stbl->children, "stts");
    const Atom* stsc = FindAtom(stbl->children, "stsc");
    const Atom* stsz = FindAtom(stbl->children, "stsz");
    const Atom* stco = FindAtom(stbl->children, "stco");
    const Atom* co64 = FindAtom(stbl->children, "co64");
    if (!stsd || !stts || !stsc || !stsz || !(stco || co64)) {
        reason = "a sample table is incomplete";
        return false;
    }
    ByteReader d = Payload(p, *stsd);
    d.Skip(4);
    // Only the first description is kept. A table without any leaves it empty, and format() then
    // returns an empty string.
    if (d.BE32() >= 1) {
        uint32_t size = d.BE32();
        // Steps back over the size just read, so that the stored copy begins with it. The minimum
        // of 8 guarantees a size and a type, which is what format() relies on.
        if (size < 8 || !d.Seek(d.position() - 4) || !d.Has(size)) {
            reason = "a sample description is larger than its table";
            return false;
        }
        track.sampleDescription.assign(d.here(), d.here() + size);
    }

    ByteReader z = Payload(p, *stsz);
    z.Skip(4);
    uint32_t fixed = z.BE32(), count = z.BE32();
    // The product is taken in 64 bits so that a huge count cannot wrap and pass. The limit of
    // 1048576 samples is needed as well because a common size needs no list, leaving the count
    // with no bytes to be checked against.
    if (!z.ok() || (fixed == 0 && uint64_t(count) * 4 > z.remaining()) || count > (1u << 20)) {
        reason = "the sample sizes do not fit their table";
        return false;
    }
    track.samples.resize(count);
    for (MovieSample& s : track.samples)
        s.size = fixed ? fixed : z.BE32();

    ByteReader tt = Payload(p, *stts);
    tt.Skip(4);
    uint32_t runs = tt.BE32();
    size_t next = 0;
    // Runs beyond the number of samples are ignored, and samples that no run reaches keep their
    // initial duration.
    for (uint32_t i = 0; i < runs && tt.ok(); ++i) {
        uint32_t n = tt.BE32(), duration = tt.BE32();
        for (uint32_t k = 0; k < n && next < track.samples.size(); ++k)
            track.samples[next++].duration = duration;
    }

    std::vector<uint64_t> chunks;
    // The 64-bit table wins if both are present.
    ByteReader c = Payload(p, co64 ? *co64 : *stco);
    c.Skip(4);
    uint32_t chunkCount = c.BE32();
    for (uint32_t i = 0; i < chunkCount && c.ok(); ++i)
        chunks.push_back(co64 ? (uint64_t(c.BE32()) << 32 | c.BE32()) : c.BE32());
    if (!c.ok()) {
        reason = "the chunk offsets do not fit their table";
        return false;
    }
    // Samples to chunks: each entry holds from its first chunk up to the next entry's.
    ByteReader sc = Payload(p, *stsc);
    sc.Skip(4);
    uint32_t entries = sc.BE32();
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (uint32_t i = 0; i < entries && sc.ok(); ++i) {
        uint32_t first = sc.BE32(), perChunk = sc.BE32();
        sc.Skip(4);
        spans.push_back({first, perChunk});
    }
    size_t sample = 0;
    for (size_t e = 0; e < spans.size() && sc.ok(); ++e) {
        // The last entry runs to the final chunk. For example, entries (1, 3) and (3, 1) with four
        // chunks put three samples in each of chunks 1 and 2 and one in each of 3 and 4, eight in
        // all.
        uint32_t last = e + 1 < spans.size() ? spans[e + 1].first - 1 : uint32_t(chunks.size());
        // Chunks are numbered from 1, so a first chunk of 0 is refused before it is used as an
        // index; the bound on the table's size also holds when entries name chunks that do not
        // exist.
        for (uint32_t chunk = spans[e].first; chunk >= 1 && chunk <= last && chunk <= chunks.size(); ++chunk) {
            uint64_t offset = chunks[chunk - 1];
            for (uint32_t k = 0; k < spans[e].second && sample < track.samples.size(); ++k) {
                // Samples lie back to back within a chunk, so each begins where the one before it
                // ended.
                track.samples[sample].offset = offset;
                offset += track.samples[sample++].size;
            }
        }
    }
    // A sample left over would have no offset of its own. This also catches a table cut short, for
    // which the loop above places nothing.
    if (sample != track.samples.size()) {
        reason = "the chunks do not hold every sample";
        return false;
    }
    return true;
}

}  // namespace

// The four-character type follows the description's 32-bit size, hence the step of 4 bytes.
std::string MovieTrack::format() const
{
    if (sampleDescription.size() < 8)
        return std::string();
    return std::string(reinterpret_cast<const char*>(sampleDescription.data()) + 4, 4);
}

// Gives the first entry of that type, or null. The pointer is into this track's own list and lasts
// only as long as that list is left alone; TrackOfType and UserData work the same way on the
// movie.
const std::vector<uint32_t>* MovieTrack::Reference(const std::string& type) const
{
    for (const auto& [kind, ids] : references)
        if (kind == type)
            return &ids;
    return nullptr;
}

const MovieTrack* Movie::TrackOfType(const std::string& mediaType) const
{
    for (const MovieTrack& track : tracks)
        if (track.mediaType == mediaType)
            return &track;
    return nullptr;
}

const std::vector<uint8_t>* Movie::UserData(const std::string& type) const
{
    for (const auto& [kind, bytes] : userData)
        if (kind == type)
            return &bytes;
    return nullptr;
}

// A creation time of 0 stands for the current time. The time is taken once, so the movie header
// and all tracks carry the same stamp.
std::vector<uint8_t> BuildMovieAtom(const Movie& movie)
{
    const int64_t unixTime = movie.creationTime != 0 ? movie.creationTime : int64_t(std::time(nullptr));
    const uint32_t now = MovieTime(unixTime);
    AtomWriter w;
    size_t moov = w.Open("moov");
    WriteHeader(w, movie, now);
    for (const MovieTrack& track : movie.tracks)
        WriteTrack(w, track, now);
    if (!movie.userData.empty()) {
        size_t udta = w.Open("udta");
        for (const auto& [type, bytes] : movie.userData) {
            size_t item = w.Open(type.c_str());
            w.Append(bytes);
            w.Close(item);
        }
        w.Close(udta);
    }
    w.Close(moov);
    return std::move(w.bytes());
}

// `data` must begin at an atom boundary, as offsets are counted from it. On failure `movie` may
// already hold some of the new values, so it should be used only when this returns true.
bool ParseMovieAtom(const uint8_t* data, size_t size, Movie& movie, std::string& reason)
{
    std::vector<Atom> atoms;
    if (!ParseAtoms(data, size, 0, atoms, reason))
        return false;
    const Atom* moov = FindAtom(atoms, "moov");
    const Atom* mvhd = moov ? FindAtom(moov->children, "mvhd") : nullptr;
    if (!mvhd) {
        reason = "no movie header";
        return false;
    }
    Parsed p{data, 0};
    ByteReader h = Payload(p, *mvhd);
    h.Skip(4);
    // Kept as a signed Unix time, so a date between 1904 and 1970 comes out negative.
    movie.creationTime = int64_t(h.BE32()) - kMacEpochOffset;
    h.Skip(4);
    movie.timeScale = h.BE32();
    movie.duration = h.BE32();
    // Rate, volume, reserved bytes, matrix and the five or so preview and selection times are
    // passed over, 76 bytes in all, to reach the next track id.
    h.Skip(4 + 2 + 10 + 36 + 24);
    movie.nextTrackId = h.BE32();
    if (!h.ok()) {
        reason = "the movie header is cut short";
        return false;
    }
    movie.tracks.clear();
    // One unreadable track fails the whole movie; the tracks before it stay in the list.
    for (const Atom* trak : FindAll(moov->children, "trak")) {
        MovieTrack track;
        if (!ReadTrack(p, *trak, track, reason))
            return false;
        movie.tracks.push_back(std::move(track));
    }
    movie.userData.clear();
    if (const Atom* udta = FindAtom(moov->children, "udta"))
        for (const Atom& item : udta->children) {
            const uint8_t* from = data + item.payloadOffset();
            movie.userData.push_back({item.type, std::vector<uint8_t>(from, from + item.payloadSize())});
        }
    return true;
}

// Scans the file for its atoms first, then loads just the movie atom, so the media data is not
// read into memory. The atom is parsed afresh from that buffer, with offsets counted from its
// start.
bool ReadMovieFile(const std::string& path, Movie& movie, std::string& reason)
{
    std::vector<Atom> atoms;
    if (!ReadAtomTree(path, atoms, reason))
        return false;
    const Atom* moov = FindAtom(atoms, "moov");
    if (!moov) {
        reason = "the file holds no movie";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(moov->size));
    FILE* file = std::fopen(path.c_str(), "rb");
    bool read = file && std::fseek(file, long(moov->offset), SEEK_SET) == 0 &&
                std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        std::fclose(file);
    if (!read) {
        reason = "the movie atom cannot be read";
        return false;
    }
    if (!ParseMovieAtom(bytes.data(), bytes.size(), movie, reason))
        return false;
    return true;
}

// Opens the file anew on each call. `out` is sized before reading, so after a failed read its
// contents mean nothing.
bool ReadSampleBytes(const std::string& path, const MovieSample& sample, std::vector<uint8_t>& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    out.resize(sample.size);
    bool ok = std::fseek(file, long(sample.offset), SEEK_SET) == 0 &&
              std::fread(out.data(), 1, out.size(), file) == out.size();
    std::fclose(file);
    return ok;
}

}  // namespace platform
