/*
 * Passes a message to the installed handler, or to standard error when none is set.
 */
#include "common/CMessage.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
CMessage::Handler g_handler;

} // namespace

void CMessage::Show(const std::string& text) {
    // The copy runs outside the lock, so a handler may itself call SetHandler.
    Handler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        handler(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

CMessage::Handler CMessage::SetHandler(Handler handler) {
    std::lock_guard lock(g_mutex);
    Handler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
