/*
 * Filters key events ahead of a screen's handler; a release returns before the swallow flag is
 * looked at, so only a press uses it up.
 */
#include "app/HotKeyRoute.h"

namespace HotKeyRoute {

bool Route(bool& swallow, int vk, bool down, const std::function<bool(int vk)>& handle) {
    if (!down)
        return false;
    if (swallow) {
        swallow = false;
        return true;
    }
    return handle(vk);
}

} // namespace HotKeyRoute
