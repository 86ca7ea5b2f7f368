// The checks the phases make before they let the user go on, the focal-length summary, and the
// stitch-assist layout at each rotation.
#include "ModelFixture.h"

#include "ui/NotificationNames.h"

namespace {

// Fills in the position only, as x = column and y = row, and leaves the other shooting data at
// their defaults.
ShootingInfo At(double column, double row)
{
    ShootingInfo info;
    info.stitchPos = QPointF(column, row);
    return info;
}

}  // namespace

TEST_F(ModelTest, StitchingNeedsTwoPhotosOfOneDepthAndSizesWithinTenfold)
{
    // The size rule sets the longest side against the shortest: 2400 / 10 = 240, so a side of 220
    // is refused and one of 250 accepted. A null alertKey on a refused case means that it is
    // refused without a word.
    const struct {
        const char* what;
        QList<std::pair<QSizeF, int>> photos;
        bool enabled;
        const char* alertKey;
    } cases[] = {
        {"one photo", {{{800, 600}, 24}}, false, nullptr},
        {"grey with colour", {{{800, 600}, 8}, {{800, 600}, 24}}, false, "#WarningMsg_20025"},
        {"a depth of no group", {{{800, 600}, 16}, {{800, 600}, 16}}, false, "#WarningMsg_20025"},
        {"2400 long with 220 short", {{{2400, 1800}, 24}, {{220, 240}, 24}}, false, "#WarningMsg_20026"},
        {"2400 long with 250 short", {{{2400, 1800}, 24}, {{250, 300}, 24}}, true, nullptr},
        {"two 48-bit photos", {{{800, 600}, 48}, {{600, 800}, 48}}, true, nullptr},
    };
    for (const auto& c : cases) {
        // A new model for each case, since photos added for an earlier one would count too.
        model = std::make_unique<CQLTImageModel>();
        for (const auto& [size, depth] : c.photos)
            add(size, depth);
        alerts.shown.clear();
        // The argument decides only whether an alert is shown: the verdict must be the same both
        // times, and the first call must stay silent.
        EXPECT_EQ(model->check_enable_to_stitch(false), c.enabled) << c.what;
        EXPECT_TRUE(alerts.shown.empty());
        EXPECT_EQ(model->check_enable_to_stitch(true), c.enabled) << c.what;
        EXPECT_EQ(alerts.messages(), c.alertKey ? QStringList{text(c.alertKey)} : QStringList{}) << c.what;
    }
}

TEST_F(ModelTest, ATileLeavesTheSelectPhaseOnlyWhenItFillsARectangleOfTwoByTwoAtLeast)
{
    // The second case is a full rectangle away from the origin. The third has four photos but
    // leaves holes in a 3 x 2 rectangle, and the last is full but only one row high.
    const struct {
        QList<QPointF> cells;
        bool accepted;
    } cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true},
        {{{3, 2}, {4, 2}, {3, 3}, {4, 3}}, true},
        {{{0, 0}, {1, 0}, {2, 0}, {0, 1}}, false},
        {{{0, 0}, {1, 0}, {2, 0}}, false},
    };
    for (const auto& c : cases) {
        model = std::make_unique<CQLTImageModel>();
        for (const QPointF& cell : c.cells)
            add(QSizeF(800, 600), 24, cell);
        // The same photos pass with direction 0, so a refusal below comes from the tile's own
        // rule.
        model->setMergeDir(0);
        EXPECT_TRUE(model->isAcceptedToChangePage());
        model->setMergeDir(2);
        EXPECT_EQ(model->isAcceptedToChangePage(), c.accepted);
    }
}

TEST_F(ModelTest, PhotosAreComparedBySizeAsTurnedAndByFocalLength)
{
    CQLTImage* landscape = add(QSizeF(800, 600), 24, {}, {.focalLength = 35.0});
    CQLTImage* portrait = add(QSizeF(600, 800), 24, {}, {.focalLength = 35.0});
    EXPECT_FALSE(model->are_all_images_same_size());
    // A quarter turn makes 600 x 800 count as 800 x 600, so sizes are compared as shown and not as
    // stored.
    portrait->setRotateAngle(90);
    EXPECT_TRUE(model->are_all_images_same_size());
    EXPECT_TRUE(model->are_all_images_same_focal_length());
    EXPECT_FALSE(model->is_there_image_has_too_short_focal_length());

    // One photo at 19.9 is enough to trip the check, while 35 did not.
    add(QSizeF(800, 600), 24, {}, {.focalLength = 19.9});
    EXPECT_FALSE(model->are_all_images_same_focal_length());
    EXPECT_TRUE(model->is_there_image_has_too_short_focal_length());
    (void)landscape;
}

TEST_F(ModelTest, TheFocalLengthSummaryComesFromTheFirstPhotoThatHasOne)
{
    add(QSizeF(800, 600));
    model->setup_focal_length_data_from_images();
    EXPECT_FALSE(model->isAuto());
    EXPECT_EQ(model->getFocalLength(), 0);

    // The first photo still has no focal length and is passed over. The second supplies both 28.5
    // and the camera name, and the 50.0 after it is ignored.
    add(QSizeF(800, 600), 24, {}, {QPointF(-1, -1), 0, 28.5, QString("Veyra S95")});
    add(QSizeF(800, 600), 24, {}, {QPointF(-1, -1), 0, 50.0, QString("Other")});
    model->setup_focal_length_data_from_images();
    EXPECT_TRUE(model->isAuto());
    EXPECT_DOUBLE_EQ(model->getFocalLength(), 28.5);
    EXPECT_EQ(model->cameraModelName(), "Veyra S95");
}

TEST_F(ModelTest, TheColourDepthIsThatOfTheSelectedPhotosWhenTheyAgree)
{
    CQLTImage* a = add(QSizeF(800, 600), 24);
    CQLTImage* b = add(QSizeF(800, 600), 8);
    // 0 stands for two things: nothing selected, and, further down, selected photos whose depths
    // differ.
    EXPECT_EQ(model->colorDepth(), 0);  // none selected
    a->setSelect(true);
    EXPECT_EQ(model->colorDepth(), 24);
    b->setSelect(true);
    EXPECT_EQ(model->colorDepth(), 0);
}

TEST_F(ModelTest, StitchAssistPositionsBecomeCellsTurnedByTheCommonRotation)
{
    // Closing a gap keeps the first photo's cell: columns 0, 2, 3 become 0, 1, 2. Turned by 180
    // they map to 3, 1, 0 and close up to 3, 2, 1. The direction follows the result, 0 for a row,
    // 1 for a column and 2 for a grid, but a row keeps a full circle's 3.
    const struct {
        const char* what;
        QList<QPointF> positions;
        int angle;
        int directionBefore;
        bool relocated;
        QList<QPointF> cells;  // in list order
        int direction;
        // Cases that leave this out take the value of relocated, which works because members are
        // initialized in the order of their declaration.
        bool located = relocated;  // a series with gaps, closed up, no longer is the recorded one
    } cases[] = {
        {"a row with a gap", {{0, 0}, {2, 0}, {3, 0}}, 0, 1, true, {{0, 0}, {1, 0}, {2, 0}}, 0, false},
        {"a row in a full circle", {{0, 0}, {2, 0}, {3, 0}}, 0, 3, true, {{0, 0}, {1, 0}, {2, 0}}, 3, false},
        {"a row turned upside down", {{0, 0}, {2, 0}, {3, 0}}, 180, 0, true, {{3, 0}, {2, 0}, {1, 0}}, 0, false},
        {"a full row turned upside down", {{0, 0}, {1, 0}, {2, 0}}, 180, 0, true, {{2, 0}, {1, 0}, {0, 0}}, 0},
        {"a row turned a quarter", {{0, 0}, {1, 0}, {2, 0}}, 90, 0, true, {{0, 2}, {0, 1}, {0, 0}}, 1},
        {"a column", {{0, 0}, {0, 1}, {0, 2}}, 0, 0, true, {{0, 0}, {0, 1}, {0, 2}}, 1},
        {"a grid turned a quarter", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 90, 0, true, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}, 2},
        {"a grid turned upside down", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 180, 0, true, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}, 2},
        {"a grid with a gap", {{0, 0}, {1, 0}, {0, 1}}, 0, 0, false, {{9, 9}, {9, 9}, {9, 9}}, 0},
        {"two at one position", {{0, 0}, {0, 0}, {1, 0}}, 0, 0, false, {{9, 9}, {9, 9}, {9, 9}}, 0},
        {"one without a position", {{0, 0}, {-1, -1}, {1, 0}}, 0, 0, false, {{9, 9}, {9, 9}, {9, 9}}, 0},
    };
    for (const auto& c : cases) {
        model = std::make_unique<CQLTImageModel>();
        model->setMergeDir(c.directionBefore);
        QList<CQLTImage*> photos;
        for (const QPointF& position : c.positions) {
            // Each photo starts at (9, 9), a cell no relocated layout contains, so a refused case
            // can be seen to have moved nothing.
            photos << add(QSizeF(800, 600), 24, QPointF(9, 9), At(position.x(), position.y()));
            photos.last()->setRotateAngle(float(c.angle));
        }
        EXPECT_EQ(model->relocate_by_stitch_assist_mode(), c.relocated) << c.what;
        // Reads the cells through the test's own list, whose order stays that of the positions
        // even if the model sorts its images.
        EXPECT_EQ(CellsOf(photos), c.cells) << c.what;
        EXPECT_EQ(model->getMergeDir(), c.relocated ? c.direction : c.directionBefore) << c.what;
        // Brings the flag up to date from the cells as they now are, before it is read.
        model->check_located_by_stitch_assist_mode();
        EXPECT_EQ(model->getIsStitchAssistMode(), c.located) << c.what;
    }
}

TEST_F(ModelTest, PhotosTurnedDifferentlyOrAloneAreNotRelocated)
{
    CQLTImage* a = add(QSizeF(800, 600), 24, {}, At(0, 0));
    int32_t angle = 0;
    Rect bounds;
    EXPECT_FALSE(model->can_relocate_by_stitch_assist_mode(angle, bounds));
    CQLTImage* b = add(QSizeF(800, 600), 24, {}, At(1, 0));
    EXPECT_TRUE(model->can_relocate_by_stitch_assist_mode(angle, bounds));
    b->setRotateAngle(90);
    // -1 means that the photos share no common angle, and relocation is refused for it although
    // the positions still form a row.
    EXPECT_EQ(model->get_angle_of_images(), -1);
    EXPECT_FALSE(model->can_relocate_by_stitch_assist_mode(angle, bounds));
    (void)a;
}

TEST_F(ModelTest, AMovedGridIsStillTheStitchAssistLayoutAndAShuffledOneIsNot)
{
    QList<CQLTImage*> photos;
    // Each cell is its position moved by (3, 2), so the layout is recognized by how the photos lie
    // to each other.
    for (const QPointF& position : QList<QPointF>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        photos << add(QSizeF(800, 600), 24, position + QPointF(3, 2), At(position.x(), position.y()));
    model->setMergeDir(2);
    EXPECT_TRUE(model->are_located_by_stitch_assist_mode());
    // Swaps two diagonal corners. The four photos still fill the same 2 x 2 rectangle, so only who
    // lies where can give the change away.
    photos[0]->setItemPos(QPointF(4, 3));
    photos[3]->setItemPos(QPointF(3, 2));
    EXPECT_FALSE(model->are_located_by_stitch_assist_mode());
}

TEST_F(ModelTest, RelocatingTellsTheViewsSelectsTheFirstCellAndSortsTheListByCell)
{
    // The right-hand photo is added first, so the list starts out in the wrong order and the sort
    // has something to do.
    CQLTImage* right = add(QSizeF(800, 600), 24, {}, At(1, 0));
    CQLTImage* left = add(QSizeF(800, 600), 24, {}, At(0, 0));
    QVariantMap heard;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, platform::notify::kUpdateImageList, [&](const platform::Notification& n) { heard = n.userInfo; });
    model->try_relocate_by_stitch_assist_mode();
    EXPECT_EQ(heard.value(platform::notify::kRelocate).toString(), platform::notify::kRelocate);
    EXPECT_TRUE(left->isSelected());
    EXPECT_FALSE(right->isSelected());
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(model->images(), (QList<CQLTImage*>{left, right}));
    EXPECT_TRUE(model->getIsStitchAssistMode());

    right->setRotateAngle(90);  // the photos no longer agree: nothing moves, nothing is said
    // The marker can vanish only if the handler runs, so the empty map expected below shows that
    // an update is still posted, but without the relocate entry.
    heard = {{"stale", 1}};
    model->try_relocate_by_stitch_assist_mode();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_FALSE(model->getIsStitchAssistMode());
}

TEST_F(ModelTest, PositionsMapToCellsByTheBoundsAndTheAngle)
{
    // The position (3, 1) lies 1 column and 0 rows from the first cell. At 90 the new row is 4 - 3
    // = 1 and the column 1 - 1 = 0; at 180 the column is 4 - 3 = 1 and the row 2 - 1 = 1; at 270
    // the column is 2 - 1 = 1 and the row 3 - 2 = 1.
    const Rect bounds{1, 2, 2, 4};  // rows 1 to 2, columns 2 to 4
    const struct {
        int angle;
        QPointF cell;
    } cases[] = {{0, {1, 0}}, {90, {0, 1}}, {180, {1, 1}}, {270, {1, 1}}};
    for (const auto& c : cases) {
        // The call overwrites its argument with the cell, so each case needs a fresh position.
        QPointF position(3, 1);
        CQLTImageModel::sam_to_merge_position(position, bounds, c.angle);
        EXPECT_EQ(position, c.cell) << c.angle;
    }
}
