// How sheet acceptance refuses a page: the refusal text is thrown, and page processing shows it or
// files the page with it.
#pragma once

#include "common/CUtils.h"
#include "common/PathError.h"

#include <string>

namespace SheetRefusal {

[[noreturn]] inline void Refuse(const std::string& text) {
    throw text;
}

// A number that will name the examinee's folders and files.
inline void CheckNumber(const std::string& number) {
    try {
        CUtils::CheckPathComponent(number, "考生号");
    } catch (const PathError& e) {
        Refuse(e.what());
    }
}

} // namespace SheetRefusal
