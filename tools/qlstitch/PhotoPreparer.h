// Reading the photos and making the engine's inputs from them, as the desktop
// application prepares them: each photo's full-size original and its copy reduced to
// the preview size. Several photos are read and prepared at once, one a thread, and
// with fewer photos than threads a photo's decode is cut in bands on several. A JPEG
// that needs no turning is its own original: the engine decodes it where it draws it,
// and here it is only decoded into its reduced copy, a row at a time. Any other photo
// gets a BMP file of its upright pixels in the temporary folder, and its pixels are
// released as soon as that file and its reduced copy are made, so the photos are never
// all held at once.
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
    // The full-size originals the engine is given (the user's own JPEG or a BMP file
    // made for it) and the reduced DIBs, in the same order; the DIBs are freed with this
    // object, so it must outlive the engine's use of them.
    std::vector<std::string> files;
    std::vector<unsigned long> dibs;

    // The files of `files` that were made for the engine, and only those: the others are
    // the user's photos, never to be removed.
    std::vector<std::string> MadeFiles() const;

    // The first of the user's photos that the engine reads as they are which no longer
    // decodes whole at the size it was read at: removed, replaced or damaged since; "" when
    // none is.
    std::string ChangedOriginal() const;

    // A failure to prepare a photo that could be read is reported only after the
    // checks of the photos, as when every photo was read before any was prepared.
    void ThrowIfUnprepared() const;

private:
    friend void PreparePhotos(const std::vector<std::string>&, int, const TempFolder&, int,
                              PreparedPhotos&);
    std::exception_ptr m_unprepared;
    std::vector<bool> m_made;
};

// On up to `threads` threads (0: the engine's thread count); what is made does not
// depend on how many. Throws the read failure of the first photo (in the order given)
// that cannot be read, or the cancel.
void PreparePhotos(const std::vector<std::string>& paths, int previewSize,
                   const TempFolder& temp, int threads, PreparedPhotos& prepared);

}  // namespace qlstitch
