// The start-up benchmark's baseline: the least a Qt Widgets program does to
// show one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("minimal");
    window.resize(611, 549);
    window.show();
    return app.exec();
}
