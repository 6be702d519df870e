/*
 * Looks up, removes, frees and flags the groups and marks that a template page owns. The
 * page-number group is kept apart from the group list, so lookups test its two reserved names
 * first and the group flag setters treat it separately. The flag setters share one rule for
 * setting, clearing and toggling.
 */
#include "recognition/TMbPage.h"

#include <algorithm>
#include <strings.h>

namespace {

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool isPageNoName(const std::string& name) {
    return sameNoCase(name, "PNO") || sameNoCase(name, "PAGE");
}

// A toggle turns any nonzero flag into 0 and 0 into 1.
int applyMode(int flag, int mode) {
    return mode == 1 ? 1 : mode == 0 ? 0 : (flag ? 0 : 1);
}

} // namespace

void TMbPage::clear() {
    groups.clear();
    pageNoGroup.reset();
    for (auto& m : marks)
        m.reset();
    for (auto& c : checkPoints)
        c.reset();
    for (auto& s : strips)
        s.reset();
}

TOmrGroupDef* TMbPage::findGroup(const std::string& name) const {
    // The search ends here even without a page-number group, so a listed group bearing a reserved
    // name is never found by it.
    if (isPageNoName(name))
        return pageNoGroup.get();
    for (const auto& g : groups)
        if (sameNoCase(g->ogname, name))
            return g.get();
    return nullptr;
}

std::unique_ptr<TOmrGroupDef>* TMbPage::findGroupSlot(const std::string& name) {
    if (isPageNoName(name))
        return pageNoGroup ? &pageNoGroup : nullptr;
    for (auto& g : groups)
        if (sameNoCase(g->ogname, name))
            return &g;
    return nullptr;
}

std::unique_ptr<TOmrGroupDef> TMbPage::removeGroup(TOmrGroupDef* group) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.get() == group; });
    if (it == groups.end())
        return nullptr;
    // Ownership has to leave the vector before the erase, which would otherwise delete the group.
    std::unique_ptr<TOmrGroupDef> out = std::move(*it);
    groups.erase(it);
    return out;
}

void TMbPage::setGroupsShown(int mode) {
    if (pageNoGroup)
        pageNoGroup->shown = applyMode(pageNoGroup->shown, mode);
    for (auto& g : groups)
        g->shown = applyMode(g->shown, mode);
}

void TMbPage::setGroupsSelected(int mode) {
    if (pageNoGroup)
        pageNoGroup->selected = applyMode(pageNoGroup->selected, mode);
    for (auto& g : groups)
        g->selected = applyMode(g->selected, mode);
}

void TMbPage::setMarksShown(int mode) {
    for (auto& m : marks)
        if (m)
            m->shown = applyMode(m->shown, mode);
}

int TMbPage::listQuestionGroupNames(std::vector<std::string>& out) const {
    std::vector<std::string> seen;
    for (const auto& g : groups) {
        if (!(g->omrType == 5 || g->omrType == 6 || g->omrType > 9))
            continue;
        std::string key, rest;
        splitGroupName(g->ogname, key, rest);
        // "Q1.a" and "Q1.b" share the key "Q1", which is added once. Only keys from this call are
        // compared, so names already in out can appear again, and they are not part of the
        // returned count.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        out.push_back(key);
    }
    return static_cast<int>(seen.size());
}
