/*
 * Hands out zeroed heap blocks whose handle is the address of a hidden header, with the caller's
 * bytes behind it. A set of live handles, guarded by one mutex, is consulted before a header is
 * read.
 */
#include "platform/win32/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct Block {
    std::size_t size;
    int locks;
    // The data follows the header, aligned for any type.
    alignas(std::max_align_t) unsigned char data[1];
};

// Live handles, so that a foreign or stale handle is refused instead of read.
std::mutex& registryLock() {
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& registry() {
    static std::unordered_set<const void*> live;
    return live;
}

// The caller must already hold registryLock; the lookup compares the address only and never
// dereferences it.
Block* liveBlock(HGLOBAL handle) {
    if (!handle || !registry().count(handle))
        return nullptr;
    return static_cast<Block*>(handle);
}

} // namespace

HGLOBAL GlobalAlloc(std::size_t bytes) {
    // Without this test the sum below could wrap around and yield a block far too small.
    if (bytes > SIZE_MAX - sizeof(Block))
        return nullptr;
    void* raw = std::calloc(1, sizeof(Block) + bytes);
    if (!raw)
        return nullptr;
    Block* b = new (raw) Block;
    b->size = bytes;
    b->locks = 0;
    std::lock_guard guard(registryLock());
    registry().insert(b);
    return b;
}

void* GlobalLock(HGLOBAL handle) {
    std::lock_guard guard(registryLock());
    Block* b = liveBlock(handle);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->data;
}

bool GlobalUnlock(HGLOBAL handle) {
    std::lock_guard guard(registryLock());
    Block* b = liveBlock(handle);
    if (!b)
        return false;
    if (b->locks > 0)
        --b->locks;
    return true;
}

// The lock count is not consulted: a locked block is freed too, and pointers from GlobalLock die
// with it.
HGLOBAL GlobalFree(HGLOBAL handle) {
    std::lock_guard guard(registryLock());
    Block* b = liveBlock(handle);
    if (!b)
        return handle;
    registry().erase(b);
    b->~Block();
    std::free(b);
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard guard(registryLock());
    Block* b = liveBlock(handle);
    // The size asked for, without the header.
    return b ? b->size : 0;
}
