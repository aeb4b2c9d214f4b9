// A small stand-in for the program, driven by the harness's own tests: a
// window with a menu bar whose Ctrl+O asks for a file in Qt's own open
// dialog, and whose Ctrl+Q quits with exit code 3. What it does shows
// where a driver outside can read it:
//   title   "probe on N screens" at the start, "probe: PATH" once PATH is chosen
//   body    blue below the menu bar, green once a file is chosen
//   opened.txt in the working folder: the chosen path
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString("probe on %1 screens").arg(QGuiApplication::screens().size()));
    auto* bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    auto* body = new QWidget(&window);
    body->setAutoFillBackground(true);
    auto paint = [body](QColor c) {
        QPalette p = body->palette();
        p.setColor(QPalette::Window, c);
        body->setPalette(p);
    };
    paint(Qt::blue);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(body);

    QMenu* file = bar->addMenu("&File");
    file->addAction("open", QKeySequence(Qt::CTRL | Qt::Key_O), [&] {
        const QString path = QFileDialog::getOpenFileName(&window, "Open", QString(), QString(), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (path.isEmpty())
            return;
        window.setWindowTitle("probe: " + path);
        paint(Qt::green);
        QFile note("opened.txt");
        if (note.open(QIODevice::WriteOnly))
            note.write(path.toUtf8());
    });
    file->addAction("&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QApplication::exit(3); });

    window.setGeometry(40, 40, 320, 240);
    window.show();
    return app.exec();
}
