// One main for every test binary: a Qt application exists for the whole run
// (drawing, fonts, timers and event loops need one), on the offscreen
// platform unless the caller chose another.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/headlessqt.h"

int main(int argc, char** argv)
{
    vidrex::prepareheadlessqt();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
