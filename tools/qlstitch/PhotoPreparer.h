// Reading the photos and making the engine's inputs from them, as the desktop
// application prepares them: each photo's full-size BMP file and its copy reduced to
// the preview size. Several photos are read and prepared at once, one a thread. A JPEG
// that needs no turning is decoded straight into its BMP file and reduced from there;
// any other photo's pixels are released as soon as its BMP file and reduced copy are
// made, so the photos are never all held at once.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "Photo.h"
#include "TempFolder.h"

namespace qlstitch {

class PreparedPhotos {
public:
    PreparedPhotos() = default;
    ~PreparedPhotos();
    PreparedPhotos(const PreparedPhotos&) = delete;
    PreparedPhotos& operator=(const PreparedPhotos&) = delete;

    // Path, size and focal length of each photo, in the order given; no pixels.
    std::vector<Photo> photos;
    // The full-size BMP files and the reduced DIBs, in the same order; the DIBs are
    // freed with this object, so it must outlive the engine's use of them.
    std::vector<std::string> files;
    std::vector<unsigned long> dibs;

    // A failure to prepare a photo that could be read is reported only after the
    // checks of the photos, as when every photo was read before any was prepared.
    void ThrowIfUnprepared() const;

private:
    friend void PreparePhotos(const std::vector<std::string>&, int, const TempFolder&, int,
                              PreparedPhotos&);
    std::exception_ptr m_unprepared;
};

// On up to `threads` threads (0: the engine's thread count); what is made does not
// depend on how many. Throws the read failure of the first photo (in the order given)
// that cannot be read, or the cancel.
void PreparePhotos(const std::vector<std::string>& paths, int previewSize,
                   const TempFolder& temp, int threads, PreparedPhotos& prepared);

}  // namespace qlstitch
