/*
 * Tests single characters of the operator's rights string and unpacks a sign-on text that carries
 * start parameters behind the rights. ApplySsoRights rewrites rights in place, so it has to run
 * before HasRight is asked.
 */
#include "common/CUser.h"

#include "common/CUtils.h"

bool CUser::HasRight(int n) const {
    if (n < 1 || rights.size() < static_cast<std::size_t>(n))
        return false;
    return rights[static_cast<std::size_t>(n) - 1] == '1';
}

void CUser::ApplySsoRights() {
    std::size_t colon = rights.find(':');
    if (colon == std::string::npos || colon == 0)
        return;
    std::string rest = rights.substr(colon + 1);
    rights.resize(colon);
    param.qx = rights;
    if (rest.empty())
        return;
    if (rest[0] != '{') {
        param.mk = rest;
        return;
    }
    // Cuts off the enclosing braces, so "{qx=011;mk=2}" is read as "qx=011;mk=2"; a lone "{"
    // leaves no items.
    std::string inner = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string();
    for (const std::string& item : CUtils::SplitToList(inner, ";")) {
        std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        std::string key = item.substr(0, eq);
        std::string value = item.substr(eq + 1);
        if (key == "qx") {
            // A qx item replaces the rights taken from before the ":".
            param.qx = value;
            rights = value;
        } else if (key == "mk") {
            param.mk = value;
        } else if (key == "sxh") {
            param.sxh = value;
        } else if (key == "kchs") {
            param.kchs = value;
        }
    }
}
