/*
 * Runs one develop from a source path into a file or a caller's buffer. qlEditorDevelop opens the
 * source first and the output second, and developOnce creates the raw object, develops it into the
 * output and disposes of it again. Both streams are disposed of before the result is settled. For
 * a file, the rename comes last, so the destination's name never refers to a half-written image.
 */
#include "qlEC137EditorDevelop.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace {

constexpr int32_t kStreamNotMade = 34;
constexpr uint16_t kReadExisting = 1;

// The destination's temporary sibling: same folder, so that the rename stays on one volume.
std::string siblingOf(const char* path)
{
    // The process id keeps two processes that develop to the same destination from sharing a
    // temporary file.
    return std::string(path) + ".partial-" + std::to_string(getpid());
}

int32_t developOnce(const qlEditorModule& module, qllStream* source, const qlEditorRequest& r, qllStream* out)
{
    qlcRawInfo* raw = nullptr;
    const int32_t created = module.create(source, &raw);
    // A create that reports 0 but hands back no object counts as out of memory, so develop never
    // receives a null object.
    if (created != 0 || !raw)
        return created != 0 ? created : QL_RAW_NO_MEMORY;
    qlcDevelopRequest request{};
    int32_t status;
    if (r.preview) {
        request.kind = 1;
        request.left = r.left;
        request.right = r.right;
        request.top = r.top;
        request.bottom = r.bottom;
        request.scale = r.scale;
        status = module.develop(raw, 2, request, 4, nullptr, out);
    } else {
        // The request stays all zero here; the rectangle and scale are filled in for a preview
        // only.
        status = module.develop(raw, 0, request, 7, nullptr, out);
    }
    module.dispose(raw);
    return status;
}

}  // namespace

int32_t qlEditorDevelop(const qlEditorModule& module, const char* sourcePath, const qlEditorRequest& request,
                        const qlEditorTarget& target)
{
    if (!sourcePath)
        return kStreamNotMade;
    qllStream* source = qlCreateFileStream(sourcePath, kReadExisting, QLL_PROGRESS_NONE, nullptr);
    if (!source)
        return kStreamNotMade;
    std::string partial;
    qllStream* out = nullptr;
    // A path wins over a buffer when both are set; with neither, out stays null and the call ends
    // with 34.
    if (target.path) {
        partial = siblingOf(target.path);
        out = qlCreateFileStream(partial.c_str(), QL_FILE_REPLACE, QLL_PROGRESS_NONE, nullptr);
    } else if (target.buffer) {
        out = qlCreateMemStreamOnBuffer(kEditorBufferBytes, target.buffer, QLL_PROGRESS_NONE, nullptr);
    }
    if (!out) {
        qlDisposeFileStream(source, 0);
        return kStreamNotMade;
    }
    int32_t status = developOnce(module, source, request, out);
    qlDisposeFileStream(source, 0);
    if (!target.path) {
        qlDisposeMemStream(out, 0);
        return status;
    }
    qlDisposeFileStream(out, status != 0 ? 1 : 0);
    // The stream must be disposed of before this, so that the renamed file is complete. A failed
    // rename removes the temporary file and turns a successful develop into 34.
    if (status == 0 && std::rename(partial.c_str(), target.path) != 0) {
        std::remove(partial.c_str());
        status = kStreamNotMade;
    }
    return status;
}
