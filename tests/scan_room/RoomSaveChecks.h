// What the room-save tests read back from the double and how they drive the batch recognition
// dialog to its end.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiIds.h"
#include "tests/peers/server/MarkingServer.h"

#include <functional>
#include <string>
#include <vector>

// The servlet paths the double saw, in order, leaving out the queries.
inline std::vector<std::string> ServletsSeen(const peers::MarkingServer& server) {
    std::vector<std::string> paths;
    for (const auto& r : server.Requests())
        if (r.servlet != "/squery")
            paths.push_back(r.servlet);
    return paths;
}

// The flag of the i-th "/sbatchfinish" (1 saved, 0 stashed) and the room text it carried.
inline int FinishedFlag(const peers::MarkingServer& server, std::size_t i, std::string* room = nullptr) {
    auto in = server.Requests("/sbatchfinish").at(i).fields();
    in->Int();
    in->Text();
    const std::string text = in->Text();
    if (room != nullptr)
        *room = text;
    return in->Int();
}

// Inside the modal recognition dialog: presses its stop button once stopWhen holds (when given),
// then waits until the walk has ended and the button reads "退出"; false when it never did.
inline bool WaitForWalkEnd(ui::UiDialog& d, const std::function<bool()>& stopWhen = {}) {
    if (stopWhen) {
        if (!ui::UiApp::PumpUntil(stopWhen, 60000))
            return false;
        d.PressButton(ui::IDOK);
    }
    return ui::UiApp::PumpUntil(
        [&] {
            return d.GetDlgItem(ui::IDOK).GetWindowText() == "退出" &&
                   d.GetDlgItem(ui::IDOK).IsWindowEnabled();
        },
        60000);
}
