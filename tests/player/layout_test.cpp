// The picture layout: size and place of the movie picture in the container.
#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

struct layoutcase {
    int32_t moviesize, moviepoz;  // -1: the setting is missing
    int W, H;                     // the container
    int Wm, Hm;                   // the movie's recorded size
    viewrect picture;
};

void PrintTo(const layoutcase& c, std::ostream* os)
{
    *os << "size " << c.moviesize << " poz " << c.moviepoz << " in " << c.W << "x" << c.H << " movie " << c.Wm
        << "x" << c.Hm;
}

class Layout : public playertest, public testing::WithParamInterface<layoutcase> {};

TEST_P(Layout, PlacesAndSizesThePicture)
{
    const layoutcase& c = GetParam();
    if (c.moviesize != -1)
        config::putconfig("moviesize", c.moviesize);
    if (c.moviepoz != -1)
        config::putconfig("moviepoz", c.moviepoz);
    view.box = {0, 0, c.W, c.H};
    player.Event_Open();
    load(fakemovie::uniform(25, 1, 10, c.Wm, c.Hm));
    EXPECT_EQ(view.pic, c.picture);
    EXPECT_EQ(player.moviesize(), c.moviesize == -1 ? 0 : c.moviesize);
    EXPECT_EQ(player.moviepoz(), c.moviepoz == -1 ? 0 : c.moviepoz);
}

INSTANTIATE_TEST_SUITE_P(Cases, Layout, testing::Values(
    // Recorded size: middle, top, bottom (15 pixels below the container).
    layoutcase{0, 0, 800, 600, 720, 576, {40, 12, 720, 591}},
    layoutcase{0, 1, 800, 600, 720, 576, {40, 0, 720, 591}},
    layoutcase{0, 2, 800, 600, 720, 576, {40, 24, 720, 591}},
    layoutcase{-1, -1, 800, 600, 720, 576, {40, 12, 720, 591}},
    // Narrower than the movie: -39.5 drops its fraction.
    layoutcase{0, 0, 641, 600, 720, 576, {-39, 12, 720, 591}},
    // Keep the ratio, full height: the position makes no difference.
    layoutcase{1, 0, 800, 600, 720, 576, {25, 0, 750, 615}},
    layoutcase{1, 1, 800, 600, 720, 576, {25, 0, 750, 615}},
    layoutcase{1, 2, 800, 600, 720, 576, {25, 0, 750, 615}},
    // Keep the ratio, full width.
    layoutcase{1, 0, 800, 700, 720, 576, {0, 30, 800, 655}},
    layoutcase{1, 1, 800, 700, 720, 576, {0, 0, 800, 655}},
    layoutcase{1, 2, 800, 700, 720, 576, {0, 60, 800, 655}},
    // Fill.
    layoutcase{2, 0, 800, 600, 720, 576, {0, 0, 800, 615}},
    layoutcase{2, 2, 800, 600, 720, 576, {0, 0, 800, 615}},
    // No picture size: no ratio to keep, so the recorded size.
    layoutcase{1, 0, 800, 600, 0, 0, {400, 300, 0, 15}},
    layoutcase{1, 0, 800, 600, 720, 0, {40, 300, 720, 15}}));

TEST_F(playertest, ChoicesOutsideTheRangeKeepThePlace)
{
    config::putconfig("moviepoz", 2);
    view.box = {0, 0, 800, 600};
    player.Event_Open();
    load(fakemovie::uniform(25, 1, 10, 720, 576));
    ASSERT_EQ(view.pic, (viewrect{40, 24, 720, 591}));

    // A position outside the choices keeps the top edge.
    config::putconfig("moviepoz", 5);
    view.box = {0, 0, 900, 700};
    player.updsize();
    EXPECT_EQ(view.pic, (viewrect{90, 24, 720, 591}));

    // A size outside the choices keeps the place and shows the recorded size.
    config::putconfig("moviesize", 2);
    player.updsize();
    config::putconfig("moviesize", 3);
    player.updsize();
    EXPECT_EQ(view.pic, (viewrect{0, 0, 720, 591}));
}

TEST_F(playertest, UpdsizeWithoutAMovieChangesNothingAndReadsNoSetting)
{
    config::putconfig("moviesize", 2);
    const viewrect before = view.pic;
    player.updsize();
    EXPECT_EQ(view.pic, before);
    EXPECT_EQ(player.moviesize(), 0);
}

TEST_F(playertest, StartsAtTheDesignedPlaces)
{
    EXPECT_EQ(view.box, (viewrect{32, 32, 479, 421}));
    EXPECT_EQ(view.pic, (viewrect{27, 0, 326, 288}));
}

TEST_F(playertest, FitwindowFillsTheMainWindowAndSitsThePictureOnItsBottom)
{
    config::putconfig("moviesize", 1);
    view.box = {0, 0, 800, 600};
    player.Event_Open();
    load(fakemovie::uniform(25, 1, 10, 720, 576));
    ASSERT_EQ(view.pic, (viewrect{25, 0, 750, 615}));
    host.width = 800;
    host.height = 600;
    player.fitwindow();
    EXPECT_EQ(view.box, (viewrect{0, 0, 800, 600}));
    EXPECT_EQ(view.pic, (viewrect{25, -15, 750, 615}));

    host.width = 1000;
    host.height = 700;
    player.fitwindow();
    EXPECT_EQ(view.pic, (viewrect{125, 85, 750, 615})) << "the size stays until the next layout";
}

TEST_F(playertest, FitwindowBeforeAnyMovieCentresTheDesignedPicture)
{
    player.fitwindow();
    EXPECT_EQ(view.box, (viewrect{0, 0, 800, 600}));
    EXPECT_EQ(view.pic, (viewrect{237, 312, 326, 288}));
}

}  // namespace
}  // namespace vidrex
