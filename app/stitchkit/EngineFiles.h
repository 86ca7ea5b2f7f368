// The full-size BMP files the engine renders the panorama from: one per photograph, in
// the private temporary folder, as 24-bit bottom-up files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace platform {
class SiblingTempFile;
}

namespace stitchkit {

// The engine's BMP file written as a decoder gives the rows: the file is sized at once
// and the rows go out a band at a time from a small buffer, and it replaces `path`
// only once committed, so that a photograph's pixels need not first gather in memory.
// Written rather than mapped: on a virtual machine, mapping the file's pages costs about
// as much as decoding into them, and a write lets the kernel fill them from the cache.
class EngineBmpFile {
public:
    explicit EngineBmpFile(std::string path);
    // Without a commit, the file is removed.
    ~EngineBmpFile();
    EngineBmpFile(const EngineBmpFile&) = delete;
    EngineBmpFile& operator=(const EngineBmpFile&) = delete;

    // Makes the file for a picture of this size, black, its headers written; false, with
    // nothing left behind, when it cannot be made.
    bool Start(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Room for row y from the top, once started. Rows are asked for from the top down,
    // each once; a row's room may be reused once the next row is asked for.
    uint8_t* Row(int y);
    // Writes what is left and puts the complete file in place; false when it could not.
    bool Commit();

private:
    void Flush();
    void Close();

    std::string m_path;
    std::unique_ptr<platform::SiblingTempFile> m_temp;
    int m_fd = -1;
    std::vector<uint8_t> m_band;  // a band's rows, bottom-up as in the file
    int m_bandRows = 0;
    int m_bandIndex = -1;  // the band in the buffer, -1 for none
    bool m_failed = false;
    size_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

// Writes the image as the engine's BMP file at path, through a file beside it that
// replaces it only once complete; false, with no file left behind, when it cannot.
bool WriteEngineBmp(const platform::RgbImage& image, const std::string& path);

}  // namespace stitchkit
