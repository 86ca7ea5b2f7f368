// The exports of rawmod137: the six of every module and the four develops of the outside RAW
// editor.
#include "qlEC137EditorDevelop.h"
#include "qlEC137Profile.h"
#include "qlRawModExport.h"

// Defines the module's standard exports and builds the four editor develops on them. Each editor
// function returns 34 for a null destination and otherwise calls qlEditorDevelop with kModule, a
// request and a target that has either a path or a buffer set. qlEditorDevelop then reaches the
// create, develop and dispose exports through the pointers in kModule.
QL_RAWMOD_EXPORTS(EC137, kEC137Profile)

namespace {

// Filled by position, so the order must stay create, develop, dispose as in qlEditorModule.
const qlEditorModule kModule = {&VORud_CreateEC137RawObject, &VORud_DevelopEC137, &VORud_DisposeEC137RawObject};

// The order is left, right, top, bottom. All five are int32_t, so swapped arguments would compile
// unnoticed.
qlEditorRequest previewOf(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t scale)
{
    qlEditorRequest r;
    r.preview = true;
    r.left = left;
    r.right = right;
    r.top = top;
    r.bottom = bottom;
    r.scale = scale;
    return r;
}

}  // namespace

PANOQUILT_EXPORT int32_t VORud_DevelopEC137forRDK(const char* sourcePath, const char* destinationPath)
{
    // Checked here so that a null destination is refused before the source is opened.
    if (!destinationPath)
        return 34;
    // The empty request leaves preview false, which selects the whole image.
    return qlEditorDevelop(kModule, sourcePath, {}, {destinationPath, nullptr});
}

PANOQUILT_EXPORT int32_t VORud_DevelopEC137ToMemforRDK(const char* sourcePath, void* buffer)
{
    if (!buffer)
        return 34;
    return qlEditorDevelop(kModule, sourcePath, {}, {nullptr, buffer});
}

PANOQUILT_EXPORT int32_t VORud_PreviewDevelopEC137forRDK(const char* sourcePath, int32_t left, int32_t right,
                                                         int32_t top, int32_t bottom, int32_t scale,
                                                         const char* destinationPath)
{
    if (!destinationPath)
        return 34;
    return qlEditorDevelop(kModule, sourcePath, previewOf(left, right, top, bottom, scale), {destinationPath, nullptr});
}

PANOQUILT_EXPORT int32_t VORud_PreviewDevelopEC137ToMemforRDK(const char* sourcePath, int32_t left, int32_t right,
                                                              int32_t top, int32_t bottom, int32_t scale,
                                                              void* buffer)
{
    // The buffer's size cannot be passed in; the caller must provide kEditorBufferBytes even for a
    // small rectangle, since the stream is created with that capacity.
    if (!buffer)
        return 34;
    return qlEditorDevelop(kModule, sourcePath, previewOf(left, right, top, bottom, scale), {nullptr, buffer});
}
