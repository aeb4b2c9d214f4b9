// The control: its opening with the settings, the small queries and
// setters, and drops on the picture.
#include <filesystem>

#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

TEST_F(playertest, FirstRunWindsAtTenAndStoresAVideoOffsetOfMinusOne)
{
    player.Event_Open();
    EXPECT_EQ(player.windspeed(), 10);
    EXPECT_EQ(player.voffset(), -1);
    EXPECT_EQ(player.volume(), 100);
    EXPECT_EQ(config::getstring("voffset"), "-1");
    // The stored offset survives a reread of the settings file, while the wind speed default of 10
    // was never written, so the key reads back empty.
    config::initconfig("Vidrex");  // as the file holds it
    EXPECT_EQ(config::getstring("voffset"), "-1");
    EXPECT_EQ(config::getstring("windspeed"), "");

    auto m = load(fakemovie::uniform(50000, 2000, 3000));
    EXPECT_EQ(m->volume, 100);
    // Command 5 winds the movie at the wind speed times the play rate of 65536, so the default of
    // 10 gives 655360.
    player.qtcmdtc(5, 0);
    EXPECT_EQ(m->rate(), 10 * 65536);
}

TEST_F(playertest, OpeningReadsTheStoredWindSpeedAndVideoOffset)
{
    // Values already in the settings take precedence over the first-run defaults when Event_Open
    // reads them.
    config::putconfig("windspeed", 6);
    config::putconfig("voffset", 2);
    player.Event_Open();
    EXPECT_EQ(player.windspeed(), 6);
    EXPECT_EQ(player.voffset(), 2);
}

TEST_F(playertest, SettersStoreOnlyAChangedValue)
{
    player.Event_Open();
    const auto file = dir.path() / "Vidrex.ini";
    player.setwind(4);
    EXPECT_EQ(player.windspeed(), 4);
    EXPECT_EQ(config::getint("windspeed"), 4);
    // Letting the pending save finish before deleting the file keeps a late write from recreating
    // it, which would spoil the check below.
    config::waitsaved();
    std::filesystem::remove(file);
    // Repeating the current wind speed and the default offset of -1 must not write anything, so
    // the file stays absent.
    player.setwind(4);
    player.setvoffset(-1);
    config::waitsaved();
    EXPECT_FALSE(std::filesystem::exists(file)) << "an equal value writes nothing";
    player.setvoffset(3);
    EXPECT_EQ(config::getint("voffset"), 3);
}

// The pull-down values and mshut are kept only for reading back; commands 3 and 9 both set the
// plain play rate of 65536, whatever they hold.
TEST_F(playertest, PullDownAndShuttleSettingsAreOnlyStored)
{
    auto m = scene();
    player.setpull04(1);
    player.setpull01(2);
    player.mshut = 12;
    player.qtcmdtc(3, 0);
    player.qtcmdtc(9, 1000);
    EXPECT_EQ(player.pull04(), 1);
    EXPECT_EQ(player.pull01(), 2);
    EXPECT_EQ(m->calls, (std::vector<std::string>{"setrate 65536", "setrate 65536"}));
}

TEST_F(playertest, InAndOutTextsWithAndWithoutAMovie)
{
    // With no movie loaded, both points show as dashes.
    EXPECT_EQ(player.getin(), "--:--:--:--");
    EXPECT_EQ(player.getout(), "--:--:--:--");
    scene();
    player.qtcmdtc(144, 250);
    // An out point of -1 leaves the out point unset, so it still shows dashes.
    player.qtcmdtc(145, -1);
    EXPECT_EQ(player.getin(), "00:00:10:00");
    EXPECT_EQ(player.getout(), "--:--:--:--");
    // tczero is added to the shown timecode: 90000 frames at this scene's 25 fps is 3600 seconds,
    // which moves the in point on by exactly one hour.
    dkutil::tczero = 90000;
    EXPECT_EQ(player.getin(), "01:00:10:00");
}

TEST_F(playertest, CurrentFrameIsMinusOneWithoutAMovieAndZeroWithoutAFrameDuration)
{
    EXPECT_EQ(player.getfrm(), -1);
    player.Event_Open();
    // One frame: no later sample to measure a frame duration from.
    auto still = load(fakemovie::uniform(50000, 2000, 1));
    still->now = 1000;
    player.qtpoll();
    // With one sample there is no frame duration to divide by, so the frame reads 0 rather than
    // -1.
    EXPECT_EQ(player.getfrm(), 0);
    auto m = load(fakemovie::uniform(50000, 2000, 3000));
    // 50000 units a second with 2000 per frame is 25 fps, so time 48000 divided by 2000 is frame
    // 24.
    m->now = 48000;
    EXPECT_EQ(player.getfrm(), 24) << "measured when the movie opened";
}

TEST_F(playertest, PictureOfAFrameArrivesThroughItsCallback)
{
    int answered = 0;
    // With no movie, getpic returns null and never calls the callback.
    EXPECT_EQ(player.getpic(10, 80, 45, [&](const QImage&) { ++answered; }), nullptr);
    auto m = scene();
    QImage got;
    auto request = player.getpic(250, 80, 45, [&](const QImage& image) { got = image; ++answered; });
    EXPECT_NE(request, nullptr);
    // Frame 250 at 2000 units a frame asks for the picture at 500000.
    EXPECT_EQ(m->calls, (std::vector<std::string>{"picture 500000 80x45"}));
    EXPECT_EQ(answered, 0) << "nothing until the movie delivers";
    m->deliverpictures(QImage(80, 45, QImage::Format_RGB32));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(got.size(), QSize(80, 45));
}

TEST_F(playertest, FrameTimesBeyondThirtyTwoBits)
{
    // 25 frames per second at a million units a second: frame 60000 lies at
    // 2.4e9 units, past the Int32 range.
    config::putconfig("voffset", 0);
    player.Event_Open();
    auto m = load(fakemovie::uniform(1000000, 40000, 70000));
    player.qtpoll();
    player.gofrms(60000);
    // 60000 frames of 40000 units each makes 2400000000, which needs 64 bits.
    EXPECT_EQ(m->time(), 2400000000);
    EXPECT_EQ(player.targetfrm(), 60000);
    player.qtpoll();
    EXPECT_EQ(player.frmcount(), 60000);
    // Goto state 2 means the locate has cued.
    EXPECT_EQ(player.gotof(), 2);
    EXPECT_EQ(player.getfrm(), 60000);
    m->calls.clear();
    auto request = player.getpic(65000, 80, 45, [](const QImage&) {});
    // Frame 65000 times 40000 gives 2600000000 without wrapping.
    EXPECT_EQ(m->calls, (std::vector<std::string>{"picture 2600000000 80x45"}));
}

TEST_F(playertest, AFileDroppedOnThePictureOpensThroughTheMainWindow)
{
    ASSERT_TRUE(view.drop);
    view.drop(std::string("/movies/dropped.mov"));
    // A drop that carries no path opens nothing, so the host sees only the one file.
    view.drop(std::nullopt);
    EXPECT_EQ(host.opened, (std::vector<std::string>{"/movies/dropped.mov"}));
}

TEST_F(playertest, NoEventIsRaisedWithoutAHandler)
{
    // With every event handler cleared, the commands must still update the tally, the goto state
    // and the direction.
    player.tallychange = nullptr;
    player.newgotof = nullptr;
    player.newrvsflag = nullptr;
    auto m = scene();
    player.qtcmdtc(6, 0);
    player.gofrms(250);
    pollat(*m, 250);
    EXPECT_EQ(player.qttally(), 1);
    EXPECT_EQ(player.gotof(), 2);
    EXPECT_FALSE(player.reversef());
}

}  // namespace
}  // namespace vidrex
