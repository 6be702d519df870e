// Messages for the operator from code below the user interface. The application installs a handler
// that shows a message box; until then (and in tests) messages go to standard error.
#pragma once

#include <functional>
#include <string>

class CMessage {
public:
    using Handler = std::function<void(const std::string&)>;

    CMessage() = delete;

    static void Show(const std::string& text);
    // Installs handler (an empty one restores the default) and returns the previous one.
    static Handler SetHandler(Handler handler);
};
