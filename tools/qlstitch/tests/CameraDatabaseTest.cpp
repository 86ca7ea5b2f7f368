// A body's crop factor is what the whole lens database gives it, though only the files that
// may list its make are read: bodies of makes the files spell in other cases and spacing,
// bodies of several files, and bodies and makes the database does not know.
#include <gtest/gtest.h>

#include <lensfun.h>

#include <cstdio>

#include "CameraDatabase.h"
#include "ChildProcess.h"

namespace {

// The crop factor the library finds with every file of the database read.
double WholeDatabaseCrop(const char* make, const char* model)
{
    lfDatabase* db = lf_db_new();
    double crop = 0;
    if (lf_db_load_directory(db, LENSFUN_DATA_DIR)) {
        const lfCamera** cameras = lf_db_find_cameras(db, make, model);
        if (cameras && cameras[0] && cameras[0]->CropFactor > 0)
            crop = cameras[0]->CropFactor;
        lf_free(cameras);
    }
    lf_db_destroy(db);
    return crop;
}

TEST(qlstitchCameraDatabase, ABodysCropFactorIsTheWholeDatabases)
{
    struct Case {
        const char* make;
        const char* model;
        bool known;  // whether the database lists the body
    };
    const Case cases[] = {
        {"Canon", "Canon PowerShot S95", true},
        {"Canon", "Canon EOS 20D", true},
        {"CANON", "Canon EOS 20D", true},                    // another case
        {"NIKON CORPORATION", "NIKON D40", true},            // two words, upper case
        {"Olympus  Imaging Corp.", "E-M5", true},            // a run of spaces
        {"SONY", "NEX-3", true},
        {"Canon", "Canon PowerShot Never Made", false},
        {"Panoquilt", "Panoquilt test body", false},          // a make no file holds
        {"Black & White", "Body", false},                     // read from every file
    };
    // In a child: the databases read here would stay in this process's memory, which
    // every later test's child inherits and counts as its own.
    const qltest::ChildOutcome outcome = qltest::RunInChild([&] {
        int wrong = 0;
        for (const Case& c : cases) {
            const double whole = WholeDatabaseCrop(c.make, c.model);
            // Twice: the second time from the make's files read before.
            const double first = qlstitch::CropFactorOf(c.make, c.model);
            const double again = qlstitch::CropFactorOf(c.make, c.model);
            if ((whole > 0) != c.known || first != whole || again != whole) {
                std::fprintf(stderr, "%s / %s: whole database %g, read by make %g then %g\n",
                             c.make, c.model, whole, first, again);
                ++wrong;
            }
        }
        return wrong;
    });
    EXPECT_EQ(outcome.exitStatus, 0) << "bodies whose crop factor is not the whole database's";
}

}  // namespace
