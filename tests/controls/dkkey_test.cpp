/*
 * Checks how a dkkey draws onto an imagesurface: text size, deltay and caption baseline follow the
 * key height, the face takes the lit or off colour inside a black rounded outline, and the caption
 * colour follows the light and the colour scheme. laidoutkey sets a key up in the order a window
 * does, applylayoutvalues, then setsurface, then Event_Open. The setters are checked for when they
 * present a new picture, and the last tests run a key with no surface and on a canvas widget that
 * passes presses to MouseDown.
 */
#include "controls/dkkey.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// A key as a window lays it out, on a surface of its own, opened.
struct laidoutkey {
    explicit laidoutkey(int h, int w = 60) : surface(w, h)
    {
        key.applylayoutvalues();
        key.setsurface(&surface);
        key.Event_Open();
    }
    // Forces a redraw, so the returned picture reflects any field set directly since the last one.
    const QImage& drawn()
    {
        key.redraw();
        return surface.last;
    }
    imagesurface surface;
    dkkey key;
};

struct heightrule {
    int height, textsize, deltay, baseline;
};

// The text size and baseline of every key height the windows use.
TEST(DrawnKey, TextSizeAndBaselineFollowTheHeight)
{
    const heightrule rules[] = {
        {23, 13, -2, 16}, {24, 13, -3, 15}, {25, 14, -3, 16}, {26, 14, -3, 17},
        {30, 17, -3, 20}, {33, 18, -4, 21}, {35, 20, -4, 23},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.height);
        laidoutkey k(r.height);
        k.key.caption = "H8";
        EXPECT_EQ(k.key.textsize, r.textsize);
        const QImage& picture = k.drawn();
        EXPECT_EQ(k.key.deltay, r.deltay);

        const QFont font = uifont("System", r.textsize, true);
        const QString text = "H8";
        // The caption is centred: half of 60 less half its advance, truncated toward zero.
        const int x = static_cast<int>(60 / 2.0 - QFontMetricsF(font).horizontalAdvance(text) / 2);
        const QRect expected = textinkbox(font, text, x, r.baseline, picture.size());
        // The inset of 3 keeps the outline out of the box; anything not the off face colour counts
        // as ink and must match where the font's own glyphs would land.
        const QRect ink = inkbox(picture, QRect(3, 3, 54, r.height - 6), notcolour(0xD0D0D0));
        EXPECT_EQ(ink, expected) << "caption drawn elsewhere than at x " << x << ", baseline " << r.baseline;
    }
}

TEST(DrawnKey, BaselineIgnoresTheDeltaYOfTheLayout)
{
    laidoutkey k(30);
    // The redraw sets deltay again from the height, so the -9 set from outside is lost.
    k.key.deltay = -9;
    k.drawn();
    EXPECT_EQ(k.key.deltay, -3);
}

// Face, outline and the column and row that a face of w - 1 by h - 1 leaves.
TEST(DrawnKey, FaceIsLitOrOffWithABlackOutline)
{
    laidoutkey k(24, 32);
    k.key.caption = "";
    QImage off = k.drawn();
    EXPECT_EQ(rgbat(off, 5, 12), 0xD0D0D0u);
    k.key.setlit(true);
    const QImage& lit = k.surface.last;
    EXPECT_EQ(rgbat(lit, 5, 12), 0x80FF80u);

    // For 32 by 24 the outline runs along columns 0 and 30 and rows 0 and 22.
    for (const QPoint p : {QPoint(0, 12), QPoint(30, 12), QPoint(16, 0), QPoint(16, 22)})
        EXPECT_EQ(rgbat(lit, p.x(), p.y()), 0x000000u) << "outline at " << p.x() << "," << p.y();
    EXPECT_TRUE(transparentat(lit, 31, 12)) << "last column is not covered";
    EXPECT_TRUE(transparentat(lit, 16, 23)) << "last row is not covered";
    EXPECT_TRUE(transparentat(lit, 0, 0)) << "corners are rounded";
    EXPECT_TRUE(transparentat(lit, 30, 22));

    // An empty caption: nothing but face inside the outline.
    EXPECT_TRUE(inkbox(lit, QRect(2, 2, 27, 19), notcolour(0x80FF80)).isEmpty());
}

TEST(DrawnKey, CaptionColourFollowsTheLight)
{
    laidoutkey k(30, 60);
    k.key.caption = "[]";
    k.key.TextOffColor = 0x0000FF;
    const QImage off = k.drawn();
    const QRect area(2, 2, 55, 25);
    // Unlit, the caption uses TextOffColor; lit, it turns black and no TextOffColor pixel remains.
    EXPECT_FALSE(inkbox(off, area, [](QRgb p) { return (p & 0xFFFFFF) == 0x0000FF; }).isEmpty());
    k.key.setlit(true);
    const QImage lit = k.surface.last;
    EXPECT_FALSE(inkbox(lit, area, [](QRgb p) { return (p & 0xFFFFFF) == 0x000000; }).isEmpty());
    EXPECT_TRUE(inkbox(lit, area, [](QRgb p) { return (p & 0xFFFFFF) == 0x0000FF; }).isEmpty());
}

TEST(DrawnKey, TagOneShowsStopLit)
{
    laidoutkey k(24, 32);
    k.key.Tag = 1;
    // tag2caption sets both the caption and the light from the tag, and draws, so surface.last
    // already holds the lit face.
    k.key.tag2caption();
    EXPECT_EQ(k.key.caption, "[]");
    EXPECT_TRUE(k.key.lit);
    EXPECT_EQ(rgbat(k.surface.last, 3, 12), 0x80FF80u);
}

// "On" stays grey while off; lit, its face is red and its caption white.
TEST(DrawnKey, RedSchemeShowsOnceLit)
{
    laidoutkey k(24, 32);
    k.key.Tag = 18;
    k.key.tag2caption();
    EXPECT_EQ(k.key.caption, "On");
    EXPECT_FALSE(k.key.lit);
    EXPECT_EQ(rgbat(k.surface.last, 3, 12), 0xD0D0D0u);

    k.key.setlit(true);
    const QImage& lit = k.surface.last;
    EXPECT_EQ(rgbat(lit, 3, 12), 0xFF0000u);
    const QRect area(2, 2, 27, 19);
    EXPECT_FALSE(inkbox(lit, area, [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }).isEmpty());
    EXPECT_TRUE(inkbox(lit, area, [](QRgb p) { return (p & 0xFFFFFF) == 0x000000; }).isEmpty());
}

TEST(DrawnKey, SettersRedrawOnlyOnChangeButSetColorAlways)
{
    laidoutkey k(24, 32);
    k.key.setcaption("Goto");
    const int before = k.surface.presented;
    k.key.setcaption("GOTO");
    // setcaption compares without case, so "GOTO" against "Goto" neither changes the caption nor
    // redraws; setlit(false) on an unlit key does not redraw either.
    EXPECT_EQ(k.key.caption, "Goto") << "a caption differing only in case is not taken";
    k.key.setlit(false);
    EXPECT_EQ(k.surface.presented, before);

    k.key.setcolor("blue");
    EXPECT_EQ(k.surface.presented, before + 1);
    // After setcolor("blue") the lit face stays 0x80FF80 and the lit caption black.
    EXPECT_EQ(k.key.litcolor, 0x80FF80u);
    EXPECT_EQ(k.key.TextLitcolor, 0x000000u);
}

TEST(DrawnKey, SetHeightSetsTheTextSizeWithoutRedrawing)
{
    laidoutkey k(35, 32);
    k.drawn();
    const int before = k.surface.presented;
    k.key.setheight(24);
    EXPECT_EQ(k.surface.height(), 24);
    // Height 24 gives text size 13, as in the height table, while the count of presented pictures
    // does not move.
    EXPECT_EQ(k.key.textsize, 13);
    EXPECT_EQ(k.surface.presented, before);
}

// The protocol engine runs its key without any surface.
TEST(DrawnKey, WithoutSurfaceKeepsStateAndDrawsNothing)
{
    dkkey key;
    key.applylayoutvalues();
    key.Event_Open();
    key.setcaption("00:00:00:00");
    key.setlit(true);
    key.setheight(33);
    key.redraw();
    EXPECT_EQ(key.caption, "00:00:00:00");
    EXPECT_TRUE(key.lit);
    // With no surface, setheight leaves textsize at 0 while caption and light are still stored.
    EXPECT_EQ(key.textsize, 0);
}

// On screen: a redraw shows at once, and a press reaches the owner with its
// position.
TEST(DrawnKey, OnACanvasShowsEachRedrawAndReportsPresses)
{
    QWidget host;
    host.resize(100, 50);
    dkkey key;
    canvas face(&host, key, 10, 10, 40, 24);
    key.applylayoutvalues();
    key.caption = "";
    face.opencontrol();
    host.show();
    EXPECT_EQ(rgbat(face.grab().toImage(), 5, 12), 0xD0D0D0u);

    key.setlit(true);
    // picture() holds the lit face right after setlit, with no paint event run in between.
    EXPECT_EQ(rgbat(face.picture(), 5, 12), 0x80FF80u) << "shown without waiting for a paint";
    EXPECT_EQ(rgbat(face.grab().toImage(), 5, 12), 0x80FF80u);

    QPoint pressed(-1, -1);
    key.MouseDown = [&](int x, int y) {
        pressed = {x, y};
        return false;
    };
    // The press arrives in the canvas's own coordinates: (7, 9), not shifted by the canvas's place
    // at (10, 10) in the host.
    QTest::mousePress(&face, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(pressed, QPoint(7, 9));
}

}  // namespace
}  // namespace vidrex
