// Screenshots of the keypad and of a panel of drawn keys, kept as test
// artefacts for people to look at; each is checked for what it shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <iostream>
#include <memory>
#include <vector>

#include "controls/dkkey.h"
#include "controls/keybd.h"
#include "platform/canvas.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// Keeps the screenshot when the test run names an artefacts folder.
void keep(const QImage& shot, const std::string& name)
{
    const std::string path = keepartefact(shot, name);
    if (qEnvironmentVariableIsSet("VIDREX_TEST_ARTEFACTS")) {
        EXPECT_FALSE(path.empty()) << "screenshot " << name << " not saved";
    }
    if (!path.empty())
        std::cout << name << " screenshot: " << path << "\n";
}

// The entry's cursor: the lit block in the display, between "<" and ">".
QRect entrycursor(const QImage& shot)
{
    return inkbox(shot, QRect(36, 2, 106, 36), [](QRgb p) { return (p & 0xFFFFFF) == 0x80FF80; });
}

// The picture shows the entry: the cursor has moved past the digits typed,
// and the display's text has changed.
TEST(Screenshot, KeypadDuringAnEntry)
{
    settingsfolder settings;
    auto pad = keybd::touch();
    pad->poz.tcstr = "10:00:00:00";
    const QImage before = pad->grab().toImage();
    QTest::keyClicks(pad.get(), "0215");
    ASSERT_EQ(pad->poz.tcstr, "02:15:00:00");
    const QImage shot = pad->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(177, 256));
    const QRect from = entrycursor(before), to = entrycursor(shot);
    ASSERT_FALSE(from.isEmpty());
    ASSERT_FALSE(to.isEmpty());
    EXPECT_GT(to.left(), from.right()) << "the cursor past the four digits";
    const QRect typed(36, 2, to.left() - 36, 36);
    EXPECT_NE(before.copy(typed), shot.copy(typed)) << "the digits typed show";
    keep(shot, "keypad");
    pad->close();
    QCoreApplication::sendPostedEvents();
}

// Transport keys on the Transport window's cyan, as its layout places them,
// with the player playing: ">" lit, "Auto" and "On" in the red scheme.
TEST(Screenshot, PanelOfDrawnKeys)
{
    struct place {
        int tag, left, top, width, height;
        bool lit;
    };
    const place places[] = {
        {128, 4, 4, 20, 35, false},  {129, 162, 4, 20, 35, false}, {130, 4, 45, 32, 24, false},
        {138, 41, 45, 32, 24, false}, {150, 78, 45, 32, 24, false}, {137, 115, 45, 32, 24, false},
        {135, 152, 45, 32, 24, false}, {6, 4, 74, 32, 24, false},    {4, 41, 74, 32, 24, false},
        {1, 78, 74, 32, 24, false},   {3, 115, 74, 32, 24, true},   {5, 152, 74, 32, 24, false},
        {131, 208, 5, 32, 24, false}, {132, 208, 40, 32, 24, false}, {20, 208, 75, 32, 24, false},
        {21, 250, 75, 32, 24, true},  {142, 288, 75, 32, 24, false}, {143, 325, 75, 32, 24, false},
        {18, 369, 15, 32, 24, true},  {19, 381, 46, 32, 24, false},
    };
    QWidget panel;
    panel.resize(420, 104);
    panel.setStyleSheet("background-color: #00FFFF");
    std::vector<std::unique_ptr<dkkey>> keys;
    std::vector<std::unique_ptr<canvas>> faces;  // after the keys: they go first
    auto addkey = [&](int left, int top, int width, int height) -> dkkey& {
        keys.push_back(std::make_unique<dkkey>());
        faces.push_back(std::make_unique<canvas>(&panel, *keys.back(), left, top, width, height));
        keys.back()->applylayoutvalues();
        faces.back()->opencontrol();
        return *keys.back();
    };
    for (const auto& p : places) {
        dkkey& key = addkey(p.left, p.top, p.width, p.height);
        key.Tag = p.tag;
        key.tag2caption();
        if (p.lit)
            key.setlit(true);
    }
    const std::pair<std::string, QRect> displays[] = {
        {"01:02:03:04", {33, 6, 126, 33}}, {"00:59:59:24", {245, 5, 112, 30}}, {"--:--:--:--", {245, 40, 112, 30}}};
    for (const auto& [text, r] : displays) {
        dkkey& key = addkey(r.x(), r.y(), r.width(), r.height());
        key.caption = text;
        key.setlit(true);
    }
    panel.show();
    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(rgbat(shot, 2, 2), 0x00FFFFu);
    EXPECT_EQ(rgbat(shot, 118, 78), 0x80FF80u) << "play is lit";
    EXPECT_EQ(rgbat(shot, 253, 78), 0xFF0000u) << "Auto is lit red";
    keep(shot, "drawnkeys");
}

}  // namespace
}  // namespace vidrex
