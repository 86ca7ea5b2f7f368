// The result card: its size at a zoom, its joint markers, their highlight and their click.
#include "StitchTestSupport.h"

#include "phases/CQLTJointPointView.h"
#include "phases/CQLTStitchResultView.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <cstring>

namespace {

class ResultViewTest : public StitchTest {
protected:
    // A merged row of three photographs and its card at a zoom.
    std::unique_ptr<CQLTStitchResultView> mergedCard(int zoomRate, bool showJoints)
    {
        EXPECT_TRUE(start(QLDEF_HDIR, 3, 1));
        bridge->mergePreview();
        model->setDisplayStitch(showJoints);
        auto card = std::make_unique<CQLTStitchResultView>();
        card->setQLTImage(model->stitchResultImage());
        card->setZoomRate(zoomRate);
        card->update();
        card->createJointView();
        return card;
    }
};

}  // namespace

TEST_F(ResultViewTest, TheCardHoldsThePreviewAtItsZoomWithAMarginOf16)
{
    const auto card = mergedCard(50, false);
    ASSERT_NE(model->stitchResultImage(), nullptr);
    EXPECT_EQ(card->size(), QSize(200 / 2 + 32, 80 / 2 + 32));
    EXPECT_TRUE(card->isStitched());
    // Without the display flag the joints are known but no marker shows.
    EXPECT_EQ(card->joints().size(), 2);
    EXPECT_TRUE(card->jointViews().isEmpty());
}

TEST_F(ResultViewTest, MarkersSitOverTheJointsAtTheZoomAndAreNeverSmallerThanFourPoints)
{
    Engine().overlap = 1;  // joints one middle pixel wide
    const auto card = mergedCard(25, true);
    ASSERT_EQ(card->jointViews().size(), 2);
    // The first joint spans x 399 to 400 and y 0 to 300 of the panorama.
    const QRect first = card->jointViews()[0]->geometry();
    EXPECT_EQ(first, QRect(399 * 25 / 100 + 16, 16, 4, 300 * 25 / 100));
    EXPECT_EQ(card->jointViews()[1]->param().firstIndex, 2);
}

TEST_F(ResultViewTest, TheMarkerAddedLastWinsTheHighlightAndAClickPostsItsJoint)
{
    Engine().overlap = 350;  // wide joints that overlap each other
    const auto card = mergedCard(100, true);
    ASSERT_EQ(card->jointViews().size(), 2);
    CQLTJointPointView* first = card->jointViews()[0];
    CQLTJointPointView* second = card->jointViews()[1];
    const QRect both = first->geometry().intersected(second->geometry());
    ASSERT_FALSE(both.isEmpty());
    card->updateHilite(card->mapTo(card->window(), both.center()));
    EXPECT_FALSE(first->isHilite());
    EXPECT_TRUE(second->isHilite());
    card->updateHilite(card->mapTo(card->window(), QPoint(first->geometry().left() + 1, first->geometry().top() + 1)));
    EXPECT_TRUE(first->isHilite());
    EXPECT_FALSE(second->isHilite());

    QByteArray posted;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, platform::notify::kShowModifyDialog,
        [&](const platform::Notification& note) { posted = note.userInfo.value(platform::notify::kStitchInfo).toByteArray(); });
    second->postShowModifyDialog();
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    ASSERT_EQ(posted.size(), 20);
    qlt_SJointInfo joint;
    std::memcpy(&joint, posted.constData(), sizeof joint);
    EXPECT_EQ(joint.firstIndex, 2);
    EXPECT_EQ(joint.secondIndex, 3);
    EXPECT_EQ(joint.stitchCount, 2);
}
