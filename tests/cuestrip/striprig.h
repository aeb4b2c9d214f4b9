#pragma once
// The cue strip over recorded neighbours: a scripted player whose pictures
// the test answers, the main window's cue-file writes, countdown, Show and
// quit counted, a settings store of its own and a main screen of 1440 by
// 900 with 878 available (the menu bar of 22 above).
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "cuestrip/cuestrip.h"
#include "platform/screens.h"
#include "tests/controls/settingsfolder.h"

namespace vidrex {

class scriptedplayer : public cueplayer {
public:
    struct asked {
        int32_t frame;
        int width, height;
        std::function<void(const QImage&)> done;
        std::weak_ptr<int> alive;  // expires when the asker drops the request
        bool dropped() const { return alive.expired(); }
    };

    bool movieopen = true;
    int32_t current = 0;
    std::vector<int32_t> locates;
    std::vector<asked> pictures;

    int32_t getfrm() const override { return movieopen ? current : -1; }
    void gofrms(int32_t frame) override { locates.push_back(frame); }
    std::unique_ptr<picturerequest> getpic(int32_t frame, int width, int height,
                                           std::function<void(const QImage&)> done) override
    {
        if (!movieopen)
            return nullptr;
        struct ticket final : picturerequest {
            std::shared_ptr<int> alive = std::make_shared<int>();
        };
        auto t = std::make_unique<ticket>();
        pictures.push_back({frame, width, height, std::move(done), t->alive});
        return t;
    }

    // Answers every request still held, oldest first, with a picture of
    // the size asked for made by `paint` (a null one: no picture).
    void answerall(const std::function<QImage(const asked&)>& paint)
    {
        auto waiting = std::exchange(pictures, {});
        for (auto& a : waiting)
            if (!a.dropped())
                a.done(paint(a));
    }
    void answerall() { answerall([](const asked& a) { return picture(a.width, a.height, 0x336699); }); }

    static QImage picture(int w, int h, uint32_t rgb)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(rgb));
        return image;
    }
};

struct recordedneighbours : cuestripneighbours {
    scriptedplayer player_;
    bool hasplayer = true;
    int saves = 0;
    std::vector<std::vector<int32_t>> saved;  // the cue array at each write
    int32_t waitload = 0;
    int shownmain = 0;
    int quits = 0;
    std::vector<window*> shortcutwindows;

    cueplayer* player() override { return hasplayer ? &player_ : nullptr; }
    void savetcfile() override
    {
        ++saves;
        std::vector<int32_t> cues;
        for (const dkpic& c : cuestrip::touch()->cuearray)
            cues.push_back(c.frms);
        saved.push_back(std::move(cues));
    }
    void setwaitload(int32_t ticks) override { waitload = ticks; }
    void showmain() override { ++shownmain; }
    void addmenushortcuts(window& w) override { shortcutwindows.push_back(&w); }
    void quit() override { ++quits; }
};

inline screeninfo screen1440()
{
    return {{0, 0, 1440, 900}, {0, 22, 1440, 878}};
}

class striprig {
public:
    explicit striprig(std::vector<screeninfo> list = {screen1440()}) : screens(std::move(list))
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        dkutil::toclear();
        cuestrip::setneighbours(&shell);
    }
    ~striprig()
    {
        if (keybd::exists())
            keybd::touch()->close();
        if (cuestrip::exists())
            cuestrip::touch()->close();
        QCoreApplication::sendPostedEvents();
        cuestrip::setneighbours(nullptr);
    }
    striprig(const striprig&) = delete;
    striprig& operator=(const striprig&) = delete;

    // The strip, laid out by "cuetrip_shape" (one row unless the test
    // stored another).
    cuestrip& open(int shape = 1)
    {
        config::putconfig("cuetrip_shape", shape);
        return *cuestrip::touch();
    }
    cuestrip& strip() { return *cuestrip::touch(); }
    mark& markno(int k) { return *strip().marks.at(static_cast<size_t>(k - 1)); }

    // One main-loop poll's step of the staged refresh.
    void tick()
    {
        if (shell.waitload == 0)
            return;
        --shell.waitload;
        strip().updstripi(shell.waitload);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
    // A refresh run to its end, every picture answered.
    void refresh()
    {
        strip().updstrip();
        ticks(cuestrip::refreshticks);
        shell.player_.answerall();
    }
    // Cues in slots 0 to n - 1 at frames 100, 200, ...
    void fillcues(int n)
    {
        for (int i = 0; i < n; ++i)
            strip().cuearray[static_cast<size_t>(i)].frms = 100 * (i + 1);
    }

    settingsfolder settings;
    fakescreens screens;
    recordedneighbours shell;
};

}  // namespace vidrex
