#pragma once
// Message boxes: the only way the program tells the user about a failure.
// The program installs a Qt message box at start; tests install a recorder.
#include <string>
#include <vector>

namespace vidrex {

class messagesink {
public:
    virtual ~messagesink() = default;
    virtual void show(const std::string& text) = 0;
};

// Shows a message box with the text, through the installed sink.
void showmessage(const std::string& text);
// Installs a sink; nullptr restores the default, which writes to stderr.
void setmessagesink(messagesink* sink);

// A sink that keeps every message, for tests.
class messagerecorder : public messagesink {
public:
    messagerecorder() { setmessagesink(this); }
    ~messagerecorder() override { setmessagesink(nullptr); }
    void show(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

}  // namespace vidrex
