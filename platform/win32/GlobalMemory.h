// Movable memory blocks addressed by an opaque handle: the form in which the
// scanner layer hands over a page (a packed DIB) and the image core takes it.
// A handle that did not come from GlobalAlloc, or was freed, cannot be locked.
#pragma once

#include <cstddef>

using HGLOBAL = void*;

// A zero-filled block of the given size, or null when it cannot be had.
HGLOBAL GlobalAlloc(std::size_t bytes);
// The block's first byte, or null for a handle that is not a live block.
void* GlobalLock(HGLOBAL handle);
// Ends one lock; false when the handle is not a live block.
bool GlobalUnlock(HGLOBAL handle);
// Releases the block; returns null on success, the handle when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL handle);
// The block's size in bytes, 0 for a handle that is not a live block.
std::size_t GlobalSize(HGLOBAL handle);
