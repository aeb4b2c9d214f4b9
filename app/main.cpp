// Vidrex: the program. It takes no arguments; Qt is given none either.
#include <QApplication>

#include "app/app.h"
#include "app/engineloader.h"
#include "platform/messagebox.h"

int main(int, char** argv)
{
    // Windows stand where the program puts them only on X: a Wayland
    // desktop runs the program through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    int qtargc = 1;
    QApplication qt(qtargc, argv);
    vidrex::messagebox box;
    vidrex::setmessagesink(&box);
    vidrex::App app(vidrex::movieengine());
    return app.exec();
}
