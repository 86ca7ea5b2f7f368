/*
 * Turns the command line into an Options and builds the help text. ParseOptions walks the
 * arguments once, has each value checked as it is taken, and after the loop checks how the options
 * go together. A refusal goes through Usage, which throws, so the caller never gets a half-checked
 * Options. The help text ends with the exit status table, so a status added there is listed
 * without a change here.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>

#include "ExitStatus.h"
#include "qlproc.h"

namespace qlstitch {

namespace {

// The words the user may type, matched exactly: "Row" is refused where "row" is taken. A word
// added to one of these maps has to be added to the help text by hand.
const std::map<std::string, int> kArrangements = {
    {"row", QLDEF_HDIR}, {"column", QLDEF_VDIR}, {"grid", QLDEF_2DIM}, {"360", QLDEF_360}};
const std::map<std::string, int> kShots = {
    {"pan", QLDEF_SHOOT_PAN}, {"shift", QLDEF_SHOOT_SHIFT}, {"scan", QLDEF_SHOOT_SCAN}};
const std::map<std::string, int> kProjections = {{"sphere", QLDEF_MAP_SPHERE},
                                                 {"vcylinder", QLDEF_MAP_VCYLINDER},
                                                 {"hcylinder", QLDEF_MAP_HCYLINDER},
                                                 {"plane", QLDEF_MAP_PLANE}};

[[noreturn]] void Usage(const std::string& why)
{
    throw Failure(kExitUsage, why + " (see qlstitch --help)");
}

// Looks the word up and returns the engine's constant for it. Usage does not return, so the
// iterator is valid when it is read.
int Choice(const std::map<std::string, int>& choices, const std::string& option,
           const std::string& value)
{
    auto it = choices.find(value);
    if (it == choices.end())
        Usage("unknown value '" + value + "' for " + option);
    return it->second;
}

// Reads a number within low and high, both included; the whole text has to be the number. The
// bounds are cut to integers in the message, so they should be whole.
double Number(const std::string& option, const std::string& value, double low, double high,
              bool whole = false)
{
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the terminator and looks
    // successful. Text left over, as in "90x", leaves end on the "x". The range test is written as
    // a negation so that "nan", which fails every comparison, is refused. It also comes before the
    // cast to long, which is then only made for values in range: 2.5 becomes 2, differs, and is
    // refused where a whole number is needed.
    if (value.empty() || *end || errno || !(number >= low && number <= high) ||
        (whole && number != double(long(number))))
        Usage(option + " needs a number from " + std::to_string(int(low)) + " to " +
              std::to_string(int(high)) + ", not '" + value + "'");
    return number;
}

}  // namespace

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current option and moves the loop past it, so it may be
        // called only once per option. The next argument is taken whatever it looks like: "-o
        // --quiet" names a file "--quiet". arg is a copy and still names the option in messages
        // after the move.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--arrange") {
            options.mergeDir = Choice(kArrangements, arg, value());
        } else if (arg == "--columns") {
            options.columns = int(Number(arg, value(), 1, 10000, true));
        } else if (arg == "--shot") {
            options.shootingMode = Choice(kShots, arg, value());
        } else if (arg == "--projection") {
            options.projection = Choice(kProjections, arg, value());
        } else if (arg == "--focal-35mm") {
            options.focal35mm = Number(arg, value(), 1, 10000);
        } else if (arg == "--preview-size") {
            std::string v = value();
            // Compared as text, so "0400" is refused too, and atoi below only ever sees one of the
            // three sizes.
            if (v != "200" && v != "400" && v != "800")
                Usage("--preview-size must be 200, 400 or 800, not '" + v + "'");
            options.previewSize = std::atoi(v.c_str());
        } else if (arg == "--scale") {
            options.scalePercent = Number(arg, value(), 1, 1000);
        } else if (arg == "--quality") {
            options.quality = int(Number(arg, value(), 1, 100, true));
        } else if (arg == "-o" || arg == "--output") {
            options.output = value();
        } else if (arg == "--make-samples") {
            options.makeSamplesDir = value();
        } else if (arg == "--") {
            // Everything after "--" is a photo, which lets file names begin with a dash.
            for (++i; i < argc; ++i)
                options.photos.push_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is one character long and so falls through to the photos.
            Usage("unknown option " + arg);
        } else {
            options.photos.push_back(arg);
        }
    }
    // These two runs need no output file or arrangement, so the checks below are skipped. A bad
    // option anywhere on the line has still been refused by the loop, even next to --help.
    if (options.help || !options.makeSamplesDir.empty())
        return options;
    if (options.output.empty())
        Usage("no output file given (-o FILE)");
    // columns is 0 when the option was not given, so this catches a missing count as well as a
    // count of 1. CheckArrangement divides by columns and relies on it.
    if (options.mergeDir == QLDEF_2DIM && options.columns < 2)
        Usage("--arrange grid needs --columns N (2 or more)");
    // Number accepts nothing below 1 for --columns, so a value other than 0 means that the option
    // was given.
    if (options.mergeDir != QLDEF_2DIM && options.columns)
        Usage("--columns is for --arrange grid only");
    return options;
}

std::string HelpText()
{
    std::string text =
        "Usage: qlstitch [options] -o FILE PHOTO...\n"
        "       qlstitch --make-samples DIR\n"
        "Stitches overlapping photographs, given in arrangement order (row by row for a\n"
        "grid), into one panorama. Photos are read as JPEG (turned upright by its Exif\n"
        "orientation), TIFF or BMP; PNG and other formats are not (exit 4): convert them\n"
        "to JPEG or TIFF first.\n"
        "\n"
        "  --arrange row|column|grid|360  how the photos are laid out (default row)\n"
        "  --columns N                    photos per row of a grid\n"
        "  --shot pan|shift|scan          panned camera, camera moved in parallel, or a\n"
        "                                 flat original scanned in sections (default pan)\n"
        "  --projection sphere|vcylinder|hcylinder|plane\n"
        "                                 (default: the one the shot and arrangement call for)\n"
        "  --focal-35mm MM                35 mm equivalent focal length (default: from Exif)\n"
        "  --preview-size 200|400|800     size of the reduced photos stitched (default 400)\n"
        "  --scale PERCENT                output size in percent of the photos' resolution\n"
        "                                 (default 100)\n"
        "  --quality N                    JPEG quality 1-100 (default 90)\n"
        "  -o FILE                        output: .jpg/.jpeg, .tif/.tiff or .bmp\n"
        "  --make-samples DIR             write sample photographs with their ground truth\n"
        "  --quiet                        no progress\n"
        "  --help                         this text\n"
        "\n"
        "Exit status:\n";
    int count = 0;
    const ExitStatusRow* rows = ExitStatusTable(&count);
    for (int i = 0; i < count; ++i) {
        char line[160];
        // The code's column and the newline take 8 characters with a code of up to three digits,
        // which leaves 151 for the meaning; a longer one would be cut and lose its newline.
        std::snprintf(line, sizeof line, "  %3d  %s\n", int(rows[i].status), rows[i].meaning);
        text += line;
    }
    return text;
}

}  // namespace qlstitch
