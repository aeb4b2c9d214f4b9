/*
 * Checks the dkkeya keypad key: Event_Open reads the font from the basefont setting, falling back
 * to Tahoma, and the text size from the height, without drawing. Its caption baseline rises by an
 * eighth of the height, its outline covers the whole key, and a press calls action once at mouse
 * down. laidoutkeya sets the fields directly and attaches a surface without opening the key.
 */
#include "controls/dkkeya.h"

#include <gtest/gtest.h>

#include <QTest>

#include "common/config.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// A key as the keypad lays it out, on a surface of its own.
struct laidoutkeya {
    explicit laidoutkeya(int h, int w = 47) : surface(w, h)
    {
        key.rad = 6;
        key.Textfont = "System";
        key.caption = "Caption";
        key.litcolor = 0x80FF80;
        key.textsize = 0;
        key.setsurface(&surface);
    }
    imagesurface surface;
    dkkeya key;
};

class KeyVariant : public testing::Test {
protected:
    // The first test expects to find no basefont setting here before it writes one.
    settingsfolder settings;
};

TEST_F(KeyVariant, OpeningTakesTheFontFromSettingsAndTheSizeFromTheHeight)
{
    laidoutkeya k(30);
    k.key.Event_Open();
    EXPECT_EQ(k.key.Textfont, "Tahoma") << "no setting";
    // Height 30 gives text size 17, the same as dkkey's height table.
    EXPECT_EQ(k.key.textsize, 17);
    EXPECT_EQ(k.surface.presented, 0) << "opening does not draw";

    config::putconfig("basefont", "DejaVu Serif");
    // A second Event_Open reads the setting again and takes the new font.
    k.key.Event_Open();
    EXPECT_EQ(k.key.Textfont, "DejaVu Serif");
}

// The keypad's keys: 30 high, text size 12, baseline at 21 less 30 div 8.
TEST_F(KeyVariant, CaptionBaselineIsShiftedByAnEighthOfTheHeight)
{
    laidoutkeya k(30);
    k.key.Event_Open();
    // Set after Event_Open, so the 17 it derived from the height is overridden.
    k.key.textsize = 12;
    k.key.lit = true;
    k.key.setcaption("OK");
    const QFont font = uifont("Tahoma", 12, true);
    const int x = static_cast<int>(47 / 2.0 - QFontMetricsF(font).horizontalAdvance("OK") / 2);
    const QRect expected = textinkbox(font, "OK", x, 18, k.surface.last.size());
    // Inside the outline the face has the lit colour, so only the caption counts as ink.
    EXPECT_EQ(inkbox(k.surface.last, QRect(3, 3, 41, 24), notcolour(0x80FF80)), expected);
}

TEST_F(KeyVariant, RedSchemeGivesARedFaceAndWhiteCaption)
{
    laidoutkeya k(30);
    k.key.Event_Open();
    k.key.textsize = 12;
    k.key.lit = true;
    k.key.setcaption("Abort");
    k.key.setcolor("RED");
    const QImage& picture = k.surface.last;
    EXPECT_EQ(rgbat(picture, 3, 15), 0xFF0000u);
    const QRect area(3, 3, 41, 24);
    EXPECT_FALSE(inkbox(picture, area, [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }).isEmpty());
    EXPECT_TRUE(inkbox(picture, area, [](QRgb p) { return (p & 0xFFFFFF) == 0x000000; }).isEmpty());

    const int before = k.surface.presented;
    k.key.setcolor("green");
    EXPECT_EQ(k.surface.presented, before + 1) << "setcolor always redraws";
    // After "RED", setcolor("green") redraws yet leaves the lit face red.
    EXPECT_EQ(k.key.litcolor, 0xFF0000u);
    k.key.setcaption("ABORT");
    // "ABORT" equals "Abort" without case, so no picture is presented.
    EXPECT_EQ(k.surface.presented, before + 1) << "an equal caption does not";
}

// The face starts one pixel in and the outline covers the whole key; keys
// up to 12 pixels high get square corners.
TEST_F(KeyVariant, OutlineCoversTheKeyAndSquaresSmallKeys)
{
    struct shape {
        int height;
        bool rounded;
    };
    for (const shape s : {shape{12, false}, shape{13, true}, shape{30, true}}) {
        SCOPED_TRACE(s.height);
        laidoutkeya k(s.height, 20);
        k.key.caption = "";
        k.key.redraw();
        const QImage& picture = k.surface.last;
        const int mid = s.height / 2;
        EXPECT_EQ(rgbat(picture, 0, mid), 0x000000u);
        EXPECT_EQ(rgbat(picture, 19, mid), 0x000000u);
        EXPECT_EQ(rgbat(picture, 10, s.height - 1), 0x000000u);
        EXPECT_EQ(rgbat(picture, 1, mid), 0xD0D0D0u);
        // True only when the corner pixel is opaque black, that is, a square corner.
        EXPECT_EQ(!transparentat(picture, 0, 0) && rgbat(picture, 0, 0) == 0, !s.rounded);
        EXPECT_EQ(!transparentat(picture, 19, s.height - 1) && rgbat(picture, 19, s.height - 1) == 0, !s.rounded);
    }
}

TEST_F(KeyVariant, PressRaisesActionOnceAtMouseDown)
{
    QWidget host;
    dkkeya key;
    canvas face(&host, key, 0, 0, 47, 30);
    host.show();
    int actions = 0;
    key.action = [&] { ++actions; };
    QTest::mousePress(&face, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, 1) << "before the button is released";
    QTest::mouseRelease(&face, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, 1);

    key.action = nullptr;
    // With no action set, the click only has to go through without calling anything.
    QTest::mouseClick(&face, Qt::LeftButton, {}, QPoint(10, 10));  // inert without an owner
}

}  // namespace
}  // namespace vidrex
