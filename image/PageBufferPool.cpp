#include "image/PageBufferPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

// The library's marker of a step it computes itself.
constexpr std::size_t kAutoStep = 0x7fffffff;

// Page buffers lie on huge pages where the system gives them: a page is walked
// through several times, and a few large mappings spare the processor thousands of
// small ones to look up.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

unsigned char* newPageBuffer(std::size_t size) {
    const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* data = std::aligned_alloc(kHugePage, whole);
    if (!data)
        CV_Error(cv::Error::StsNoMem, "a page buffer could not be allocated");
#ifdef MADV_HUGEPAGE
    ::madvise(data, whole, MADV_HUGEPAGE);
#endif
    return static_cast<unsigned char*>(data);
}

} // namespace

PageBufferPool* PageBufferPool::instance() {
    static PageBufferPool* pool = new PageBufferPool;
    return pool;
}

void PageBufferPool::reserve(int rows, int cols, int type) {
    const std::size_t size =
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * CV_ELEM_SIZE(type);
    if (rows <= 0 || cols <= 0 || size < kSmallest)
        return;
    {
        std::lock_guard lock(mutex_);
        for (const Buffer& b : free_)
            if (b.size == size)
                return;
    }
    unsigned char* data = newPageBuffer(size);
    std::memset(data, 255, size);
    give(data, size);
}

void PageBufferPool::touchSmallStorage(std::size_t bytes) {
    std::call_once(smallStorageOnce_, [this, bytes] {
        // Blocks of a size the heap hands out from its top, not by mapping them apart.
        constexpr std::size_t kBlock = 4000;
        std::vector<void*> blocks;
        blocks.reserve(bytes / kBlock + 1);
        for (std::size_t n = 0; n <= bytes / kBlock; ++n) {
            void* b = std::malloc(kBlock);
            if (!b)
                break;
            // Written, not cleared: fresh memory is known to be zero and would not be touched.
            std::memset(b, 1, kBlock);
            blocks.push_back(b);
        }
        if (blocks.empty())
            return;
        // The last block, the highest, stays: the others merge into one free block under it.
        smallStorageCap_ = blocks.back();
        blocks.pop_back();
        for (void* b : blocks)
            std::free(b);
    });
}

cv::UMatData* PageBufferPool::allocate(int dims, const int* sizes, int type, void* data0, size_t* step,
                                       cv::AccessFlag, cv::UMatUsageFlags) const {
    // The layout of the library's own allocator: rows packed, steps from the last
    // dimension outwards.
    std::size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data0 && step[i] != kAutoStep) {
                CV_Assert(total <= step[i]);
                total = step[i];
            } else {
                step[i] = total;
            }
        }
        total *= static_cast<std::size_t>(sizes[i]);
    }
    auto* u = new cv::UMatData(this);
    u->data = u->origdata = data0 ? static_cast<unsigned char*>(data0) : take(total);
    u->size = total;
    if (data0)
        u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
}

bool PageBufferPool::allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const {
    return u != nullptr;
}

void PageBufferPool::deallocate(cv::UMatData* u) const {
    if (!u)
        return;
    CV_Assert(u->urefcount == 0 && u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
        give(u->origdata, u->size);
        u->origdata = nullptr;
    }
    delete u;
}

unsigned char* PageBufferPool::take(std::size_t size) const {
    if (size >= kSmallest) {
        std::lock_guard lock(mutex_);
        // The pages of a run have one size.
        auto kept = std::find_if(free_.begin(), free_.end(), [&](const Buffer& b) { return b.size == size; });
        if (kept != free_.end()) {
            unsigned char* data = kept->data;
            free_.erase(kept);
            return data;
        }
    }
    return size >= kSmallest ? newPageBuffer(size) : static_cast<unsigned char*>(cv::fastMalloc(size));
}

void PageBufferPool::give(unsigned char* data, std::size_t size) const {
    if (!data)
        return;
    if (size >= kSmallest) {
        std::lock_guard lock(mutex_);
        // A page of another size replaces the oldest kept buffer.
        if (free_.size() >= kKept) {
            std::free(free_.front().data);
            free_.erase(free_.begin());
        }
        free_.push_back({data, size});
        return;
    }
    cv::fastFree(data);
}
