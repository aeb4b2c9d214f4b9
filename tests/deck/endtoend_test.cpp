// The whole deck in one process: a controller on the far end of a
// pseudo-terminal sends real Sony 9-pin and VDCP frames; the real protocol
// engine, Transport window, player and movie engine answer, the movie shown
// in the real player view (offscreen) and the main loop's 40 ms poll
// running. Every check waits generously: these tests assert behaviour, and
// the sanitizer build on two cores is slow.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <string>
#include <vector>

#include "deck/transport.h"
#include "player/playerwidget.h"
#include "tests/deck/fakeowner.h"
#include "tests/deck/transportrig.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace std::chrono_literals;
using moviesupport::waitfor;

// Ten seconds at 25 frames per second, so timecode frames are movie frames;
// long enough that no test plays into its end.
testclips::clip deckclip()
{
    return {"deck.mp4", 256, 144, "25", 250, {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"}};
}

// A Sony frame from its hex text without the checksum.
std::string sony(const std::string& text)
{
    return dkutil::appendsum(hex(text));
}

// Timecode frames at 25 per second from four BCD bytes FF SS MM HH.
int bcdframes(const std::string& b)
{
    auto field = [&](size_t i) {
        const auto v = static_cast<uint8_t>(b.at(i));
        return (v >> 4) * 10 + (v & 0x0F);
    };
    return ((field(3) * 60 + field(2)) * 60 + field(1)) * 25 + field(0);
}

constexpr const char* statussense = "61 20 03 84";  // status bytes 0 to 2
constexpr const char* currenttime = "61 0C 01 6E";
constexpr uint8_t cueupbit = 0x01;                   // in status byte 2

class EndToEnd : public testing::Test {
protected:
    // The Transport window and the player open as at start-up, the clip is
    // loaded, the line is open and the main loop runs.
    void SetUp() override
    {
        screen.show();
        t = &rig.open();
        ASSERT_EQ(rig.load(moviesupport::theclips().path(deckclip())), true);
        ASSERT_TRUE(rig.portopen());
        rig.shell.runloop();
        ASSERT_TRUE(waitfor([&] { return shownframe() == 0; })) << "the first frame on screen";
    }

    // The number the player's view shows, as painted; -1 while the movie
    // has no picture for it (the view is black then, which reads as 0).
    int shownframe()
    {
        QImage offered;
        int64_t frametime = 0;
        const auto& m = rig.player.dkmovie();
        if (!m || !m->picture(offered, frametime))
            return -1;
        movieview& v = screen.MoviePlayer1();
        return testclips::framenumber(v.grab().toImage(), QRect(1, 1, v.width() - 2, v.height() - 2));
    }

    // Waits until the picture on screen has moved `frames` past `from`.
    bool pictureadvances(int from, int frames)
    {
        return waitfor([&] { return shownframe() >= from + frames; });
    }

    std::string ask(const std::string& frame, size_t replysize) { return rig.exchange(frame, replysize); }

    int currentframe()
    {
        const std::string reply = ask(hex(currenttime), 7);
        EXPECT_EQ(reply.substr(0, 2), hex("74 04"));
        return reply.size() == 7 ? bcdframes(reply.substr(2, 4)) : -1;
    }

    std::string status() { return hexof(ask(hex(statussense), 6)); }

    bool cued()
    {
        const std::string reply = ask(hex(statussense), 6);
        return reply.size() == 6 && (static_cast<uint8_t>(reply[4]) & cueupbit);
    }

    playerwidget screen;
    transportrig rig{&vidrex::openmovie, &screen};
    Transport* t = nullptr;
};

// --- Sony 9-pin --------------------------------------------------------------------

TEST_F(EndToEnd, PlayIsAcknowledgedTheMoviePlaysAndTheStatusSaysPlay)
{
    EXPECT_EQ(hexof(ask(hex("20 01 21"), 3)), "10 01 11");
    EXPECT_EQ(rig.player.qttally(), 3);
    EXPECT_TRUE(t->key1[8].lit) << "\">\" lit";
    EXPECT_TRUE(pictureadvances(0, 10)) << "the picture stands at " << shownframe();
    EXPECT_EQ(status(), "73 20 00 81 80 94");
}

// While playing, the pushed position carries the video offset, -1 on a
// first run: past the first frames it never reads before the start.
TEST_F(EndToEnd, CurrentTimeDuringPlayRises)
{
    ASSERT_EQ(hexof(ask(hex("20 01 21"), 3)), "10 01 11");
    ASSERT_TRUE(pictureadvances(0, 3));
    std::vector<int> positions{currentframe()};
    for (int i = 0; i < 5; ++i) {
        // A few main-loop ticks between requests.
        runfor(150);
        positions.push_back(currentframe());
    }
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GT(positions[i], positions[i - 1]) << "reading " << i;
    EXPECT_LT(positions.back(), 250);
}

TEST_F(EndToEnd, CueUpWithDataReportsCuedOnTheExactFrame)
{
    struct row {
        const char* name;
        bool playing;    // the movie plays when the cue comes
        int frame;       // the timecode's frame
    };
    const row rows[] = {
        {"forward from the start", false, 107},   // 00:00:04:07
        {"back across keyframes", false, 12},     // 00:00:00:12
        {"to a keyframe", false, 200},            // 00:00:08:00
        {"while playing", true, 61},              // 00:00:02:11
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.playing) {
            ASSERT_EQ(hexof(ask(hex("20 01 21"), 3)), "10 01 11");
            ASSERT_TRUE(pictureadvances(shownframe(), 3));
        }
        const int ff = r.frame % 25, ss = r.frame / 25;
        const std::string tc = std::to_string(ff / 10) + std::to_string(ff % 10) + " " + std::to_string(ss / 10) +
                               std::to_string(ss % 10) + " 00 00";
        EXPECT_EQ(hexof(ask(sony("24 31 " + tc), 3)), "10 01 11");
        ASSERT_TRUE(waitfor([&] { return cued(); })) << "status " << status();
        EXPECT_EQ(shownframe(), r.frame) << "cued with the frame on screen";
        EXPECT_EQ(status(), "73 20 00 A0 03 36") << "stopped and cued";
        EXPECT_EQ(currentframe(), r.frame);
        runfor(200);
        EXPECT_EQ(shownframe(), r.frame) << "parked";
    }
}

// --- VDCP -------------------------------------------------------------------------

TEST_F(EndToEnd, VdcpPlayPlaysTheMovieAndPositionRequestsFollowIt)
{
    t->tpoz.setprotocol(tckey::vdcp);
    const std::string positionrequest = vdcpframe("30 06 01");
    ASSERT_EQ(hexof(positionrequest), "02 03 30 06 01 C9");
    auto position = [&] {
        const std::string reply = ask(positionrequest, 10);
        EXPECT_EQ(hexof(reply.substr(0, 5)), "02 07 30 86 01");
        return reply.size() == 10 ? bcdframes(reply.substr(5, 4)) : -1;
    };

    EXPECT_EQ(hexof(ask(hex("02 02 10 01 EF"), 1)), "04");
    EXPECT_EQ(rig.player.qttally(), 3);
    EXPECT_TRUE(pictureadvances(0, 10));
    const int early = position();
    runfor(300);
    EXPECT_GT(position(), early);

    EXPECT_EQ(hexof(ask(hex("02 02 10 00 F0"), 1)), "04") << "STOP";
    ASSERT_TRUE(waitfor([&] {
        const int shown = shownframe();
        return shown > 0 && position() == shown;
    })) << "stopped: the position is the frame on screen";
    const int stopped = position();
    runfor(200);
    EXPECT_EQ(position(), stopped);
    EXPECT_EQ(shownframe(), stopped);
}

// --- the line ---------------------------------------------------------------------

TEST_F(EndToEnd, RepliesResumeWhenTheDeviceComesBack)
{
    ASSERT_EQ(hexof(ask(hex("20 01 21"), 3)), "10 01 11");
    ASSERT_TRUE(pictureadvances(0, 3));
    const int before = currentframe();

    rig.unplug();
    ASSERT_TRUE(rununtil([&] { return !t->Seriala.isopen(); }, 5000)) << "the port lets the dead line go";
    EXPECT_TRUE(pictureadvances(shownframe(), 5)) << "the movie plays on meanwhile";

    rig.plugin();
    ASSERT_TRUE(rununtil([&] { return t->Seriala.isopen(); }, 5000)) << "open again within the retry";
    EXPECT_EQ(status(), "73 20 00 81 80 94") << "still playing";
    EXPECT_GT(currentframe(), before);
    EXPECT_EQ(hexof(ask(hex("20 00 20"), 3)), "10 01 11") << "STOP";
    EXPECT_EQ(rig.player.qttally(), 1);
}

}  // namespace
}  // namespace vidrex
