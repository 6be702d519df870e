// The subject and scanner lists of the blank-sheet and settings screens: loading them for the
// logged-in user and what their combos offer. No widgets here; the screens fill their combos.
#pragma once

#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/Km.h"

#include <string>
#include <vector>

struct ComboEntries {
    std::vector<std::string> items;
    int selected = -1;
};

// Subjects of the user's exam (server or database); empty, or the failure to show.
std::string LoadUserSubjects(const CUser& user, std::vector<Km>& subjects);
// Subjects as LoadUserSubjects, then in server mode the scanners, also when the subjects failed.
// Returns the messages to show, in order (each failed call; in direct mode the failed subject
// call or else "不支持本地连接").
std::vector<std::string> LoadSubjectsAndScanners(const CUser& user, std::vector<Km>& subjects,
                                                 std::vector<CScaner>& scanners);
// Category 10 sees every subject as "kmh.mc", others only their own; the user's one is selected.
ComboEntries SubjectEntries(const CUser& user, const std::vector<Km>& subjects);
// Category 10 sees every scanner's name, others only their own; the user's one is selected.
ComboEntries ScannerEntries(const CUser& user, const std::vector<CScaner>& scanners);
