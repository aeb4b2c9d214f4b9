/*
 * Sends every message through one process-wide sink pointer, which starts at a stderr writer and
 * returns to it whenever nullptr is installed.
 */
#include "platform/messages.h"

#include <cstdio>

namespace vidrex {

namespace {

class stderrsink : public messagesink {
public:
    void show(const std::string& text) override { std::fprintf(stderr, "Vidrex: %s\n", text.c_str()); }
};

stderrsink fallback;
messagesink* current = &fallback;

}  // namespace

void showmessage(const std::string& text)
{
    current->show(text);
}

void setmessagesink(messagesink* sink)
{
    current = sink ? sink : &fallback;
}

}  // namespace vidrex
