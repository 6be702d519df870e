// The hot keys of the scanning screens. A dialog closed by a function key leaves the key's
// release (and, with some scanners' drivers, a repeat) to the screen below: the screen sets its
// swallow flag before opening such a dialog and eats the next key press once.
#pragma once

#include <functional>

namespace HotKeyRoute {

// A key release goes on (false); a press while swallow is set clears it and is eaten (true);
// any other press goes to handle, which says whether it took the key.
bool Route(bool& swallow, int vk, bool down, const std::function<bool(int vk)>& handle);

} // namespace HotKeyRoute
