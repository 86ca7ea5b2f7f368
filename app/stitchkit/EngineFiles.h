// The full-size BMP files the engine renders the panorama from: one per photograph, in
// the private temporary folder, as 24-bit bottom-up files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace platform {
class SiblingTempFile;
}

namespace stitchkit {

// The engine's BMP file made in place: the file is sized and mapped, a decoder writes
// the rows straight into it, and it replaces `path` only once committed, so that a
// photograph's pixels need not first gather in memory and then be copied out.
class EngineBmpFile : public platform::SharedRows {
public:
    explicit EngineBmpFile(std::string path);
    // Without a commit, the file is removed.
    ~EngineBmpFile() override;
    EngineBmpFile(const EngineBmpFile&) = delete;
    EngineBmpFile& operator=(const EngineBmpFile&) = delete;

    // Makes the file for a picture of this size, black, its headers written; false, with
    // nothing left behind, when it cannot be made.
    bool Start(int width, int height);
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    // Row y from the top, once started.
    uint8_t* Row(int y) { return m_bytes + RowOffset(y); }
    const uint8_t* Row(int y) const override { return m_bytes + RowOffset(y); }
    // Puts the complete file in place; false when it could not be.
    bool Commit();

private:
    size_t RowOffset(int y) const;
    void Close();

    std::string m_path;
    std::unique_ptr<platform::SiblingTempFile> m_temp;
    uint8_t* m_bytes = nullptr;
    size_t m_length = 0;
    size_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

// Writes the image as the engine's BMP file at path, through a file beside it that
// replaces it only once complete; false, with no file left behind, when it cannot.
bool WriteEngineBmp(const platform::RgbImage& image, const std::string& path);

}  // namespace stitchkit
