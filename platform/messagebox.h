#pragma once
// The program's message box: a modal Qt message box with the text and an OK
// button. The program installs it at start (setmessagesink); the event loop
// keeps running while it is up.
#include "platform/messages.h"

namespace vidrex {

class messagebox : public messagesink {
public:
    void show(const std::string& text) override;
};

}  // namespace vidrex
