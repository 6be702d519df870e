// Which screen commands of the menu bar a user keeps after login, and the screen opened first.
//
// Decided by the exam number of the user's subject, the single sign-on ticket and the login mode
// it carried:
//   exam 0                       no room, site or blank-sheet scanning; the start mode becomes "zy"
//   an exam                      no homework scanning, and further
//     with a ticket, mode scankc only exam-site scanning of the screen commands (and settings)
//     with a ticket, mode dtk    only blank-sheet scanning
//     without a ticket           no exam-site scanning; start mode "scankc" becomes "scan"
// Only commands standing on the bar itself are removed (popups have none), and a start mode
// changes only through a command that was really there. The frame applies the same set both to
// its own menu and to the copy a child frame brings, so one decision serves both.
#pragma once

#include "app/ScreenTable.h"

#include <set>
#include <string>
#include <vector>

struct MenuPruning {
    std::set<int> removed;
    std::string startMode;
    Screen startScreen = Screen::SiteScan;

    // barCommands: the command ids at the positions of the menu bar (0 for a popup).
    static MenuPruning Decide(const std::vector<int>& barCommands, int testh, const std::string& ssoId,
                              const std::string& loginMode, const std::string& startMode);
};
