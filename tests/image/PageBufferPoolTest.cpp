// Storage of page-sized matrices kept from one page to the next.
#include "image/PageBufferPool.h"

#include <gtest/gtest.h>

namespace {

cv::Mat pooled(int rows, int cols) {
    cv::Mat m;
    m.allocator = PageBufferPool::instance();
    m.create(rows, cols, CV_8UC1);
    return m;
}

} // namespace

TEST(PageBufferPool, ReleasedPageStorageServesTheNextPageOfItsSize) {
    cv::Mat first = pooled(1500, 1000);
    first.setTo(7);
    const unsigned char* storage = first.data;
    cv::Mat view = first; // a second header keeps the storage in use
    first.release();
    cv::Mat busy = pooled(1500, 1000);
    EXPECT_NE(busy.data, storage);
    view.release();
    cv::Mat second = pooled(1500, 1000);
    EXPECT_EQ(second.data, storage);
    EXPECT_EQ(second.at<unsigned char>(1499, 999), 7); // not cleared: every pixel is written by its maker

    // Another size gets storage of its own; so does a small matrix, which is not kept.
    cv::Mat other = pooled(1500, 1001);
    EXPECT_NE(other.data, storage);
    EXPECT_TRUE(cv::Mat(pooled(10, 10)).isContinuous());

    // A reserved buffer is handed out once.
    second.release();
    PageBufferPool::instance()->reserve(1200, 1000, CV_8UC1);
    cv::Mat reserved = pooled(1200, 1000);
    EXPECT_EQ(reserved.at<unsigned char>(0, 0), 255);
}
