/*
 * Shows the text in a modal box and returns once the user closes it.
 */
#include "platform/messagebox.h"

#include <QMessageBox>

namespace vidrex {

void messagebox::show(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vidrex"), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace vidrex
