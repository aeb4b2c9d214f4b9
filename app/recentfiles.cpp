// Opening movies from the File menu: the open dialog, and the five most
// recent files it opened, kept under "file0" to "file4", newest first.
#include <QString>
#include <filesystem>

#include "app/app.h"
#include "app/dkmsg.h"
#include "app/mainwindow.h"
#include "common/config.h"
#include "deck/transport.h"

namespace vidrex {

namespace {

// A stored value this short is no entry.
constexpr int shortestentry = 3;

// The settings file holds one value per line.
bool haslineend(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

std::string nameof(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace

std::string recentkey(int32_t index)
{
    return "file" + std::to_string(index);
}

std::optional<std::string> recentfile(const std::string& stored)
{
    if (QString::fromStdString(stored).size() < shortestentry || !std::filesystem::path(stored).is_absolute())
        return std::nullopt;
    return stored;
}

QString recentitemtext(const std::string& stored)
{
    const std::optional<std::string> file = recentfile(stored);
    return file ? plainmenutext(nameof(*file)) : QString();
}

// The main window is away while the dialog is up; it comes back, with the
// details and the Transport window, whatever the dialog ended with. A
// chosen file is recorded whether or not it opens.
bool App::_Fileopen_Action()
{
    main::touch()->hide();
    const std::optional<std::string> chosen = main::touch()->moviefileopen();
    if (chosen)
        addrecentfile(*chosen);
    main::touch()->show();
    dkmsg::touch()->show();
    Transport::touch()->show();
    return true;
}

// Entries move as they are stored, item texts with their keys; no entry is
// looked for twice. A path with a line end would break the settings file:
// the list stays as it is.
void App::addrecentfile(const std::string& path)
{
    if (haslineend(path))
        return;
    for (int32_t i = recentcount - 1; i > 0; --i) {
        lastfile(i)->setText(lastfile(i - 1)->text());
        config::putconfig(recentkey(i), config::getstring(recentkey(i - 1)));
    }
    lastfile(0)->setText(plainmenutext(nameof(path)));
    config::putconfig(recentkey(0), path);
}

// A file that is gone, or no movie, changes nothing: the player keeps its
// movie. The list keeps its order.
bool App::_lastfile_Action(int32_t index)
{
    if (const std::optional<std::string> file = recentfile(config::getstring(recentkey(index))))
        main::touch()->openqtfile(*file);
    return true;
}

}  // namespace vidrex
