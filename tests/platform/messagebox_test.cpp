/*
 * Checks that showmessage, with a messagebox set as the sink, shows its text in a modal
 * QMessageBox and returns once that box is accepted.
 */
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace vidrex {
namespace {

TEST(MessageBox, ShowsTheTextModallyUntilDismissed)
{
    messagebox box;
    setmessagesink(&box);
    QString seen;
    // This zero-delay timer runs from inside showmessage's modal loop, so it finds the box being
    // shown; accepting it is what lets showmessage return.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        seen = shown->text();
        shown->accept();
    });
    showmessage("Error opening device serial port.");
    setmessagesink(nullptr);
    EXPECT_EQ(seen, "Error opening device serial port.");
}

}  // namespace
}  // namespace vidrex
