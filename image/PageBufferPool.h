// Pixel storage for page-sized matrices that keeps the buffers of pages already
// released and hands them to the next page of the same size. A scanning run
// makes one straightened page after another: without the pool each one maps a
// fresh block of several megabytes from the system, faults every page of it in
// and unmaps it again when the page is destroyed.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <mutex>
#include <vector>

class PageBufferPool : public cv::MatAllocator {
public:
    // The pool of the process; it is never destroyed, so that matrices released
    // at any time can still return their storage.
    static PageBufferPool* instance();

    // Keeps a buffer ready, its memory already touched, for a matrix of that size
    // and type, unless one is kept already.
    void reserve(int rows, int cols, int type);

    // Once per process: grows the heap by `bytes` of touched memory and leaves it free
    // below a small block that is never released, so that the heap's trimming cannot
    // give it back. The many small allocations of the first pages (groups, answers,
    // texts) then take memory already touched instead of faulting in fresh pages.
    void touchSmallStorage(std::size_t bytes);

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usageFlags) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usageFlags) const override;
    void deallocate(cv::UMatData* data) const override;

    // Raw storage of `size` bytes (uncleared), a kept buffer of that size when there
    // is one; back with give, with the same size.
    unsigned char* take(std::size_t size) const;
    void give(unsigned char* data, std::size_t size) const;

    // Buffers below this size are not kept.
    static constexpr std::size_t kSmallest = std::size_t{1} << 20;
    // Released buffers kept at most; pages of another size push out the oldest.
    static constexpr std::size_t kKept = 3;

private:
    PageBufferPool() = default;

    struct Buffer {
        unsigned char* data;
        std::size_t size;
    };
    mutable std::mutex mutex_;
    mutable std::vector<Buffer> free_;
    std::once_flag smallStorageOnce_;
    void* smallStorageCap_ = nullptr;
};
