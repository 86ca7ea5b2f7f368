// qlstitch: stitches photographs into a panorama from the command line.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "ExitStatus.h"
#include "FocalReport.h"
#include "Options.h"
#include "OutputWriter.h"
#include "PhotoChecks.h"
#include "PhotoPreparer.h"
#include "Progress.h"
#include "SampleMaker.h"
#include "Stitcher.h"
#include "TempFolder.h"

using namespace qlstitch;

namespace {

int Run(int argc, char** argv)
{
    // A reader of our output that goes away (qlstitch ... 2>&1 | head -1) must not kill the run
    // mid-write: a write to it fails instead, and the run goes on or fails as it would.
    std::signal(SIGPIPE, SIG_IGN);
    Options options = ParseOptions(argc, argv);
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitOk;
    }
    InstallCancelHandler();
    SetQuiet(options.quiet);
    if (!options.makeSamplesDir.empty()) {
        MakeSamples(options.makeSamplesDir);
        if (!options.quiet)
            std::fprintf(stderr, "qlstitch: samples written to %s\n", options.makeSamplesDir.c_str());
        return kExitOk;
    }
    if (options.photos.size() < 2)
        throw Failure(kExitTooFewPhotos, "at least two photos are needed, " +
                                             std::to_string(options.photos.size()) + " given");
    // Replacing a photo with the panorama is never what was meant.
    for (const std::string& photo : options.photos) {
        std::error_code error;
        if (std::filesystem::equivalent(photo, options.output, error))
            throw Failure(kExitUsage, options.output + " is one of the photos; choose another output");
    }
    OutputWriter writer(options.output, options.quality);

    TempFolder temp(WorkBytesFor(options.photos, options.scalePercent));
    PreparedPhotos prepared;
    PreparePhotos(options.photos, options.previewSize, temp, 0, prepared);
    double focal = CheckPhotos(prepared.photos, options);
    prepared.ThrowIfUnprepared();

    // A JPEG is written while the engine still holds the panorama; any other format from
    // the engine's file once the engine is done.
    std::string panorama = Stitch(prepared, options, focal, temp, writer);
    // A JPEG already put in place is saved, whatever stop came after it.
    if (!writer.Saved()) {
        if (CancelRequested())
            throw Failure(kExitCancelled, "cancelled");
        if (!panorama.empty())
            writer.Write(panorama);
    }
    const std::string note = NoteOnFocal(prepared.photos, options, focal);
    if (!note.empty() && !options.quiet)
        std::fprintf(stderr, "qlstitch: %s\n", note.c_str());
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        EndStage();
        std::fprintf(stderr, "qlstitch: %s\n", failure.what());
        return failure.status();
    } catch (const std::bad_alloc&) {
        EndStage();
        std::fprintf(stderr, "qlstitch: not enough memory\n");
        return kExitOutOfMemory;
    }
}
