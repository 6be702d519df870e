/*
 * Checks the life of a global memory block: allocated zero-filled, locked to reach its bytes,
 * unlocked, then freed, with unknown handles refused.
 */
#include "platform/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemory, BlockIsZeroedSizedAndReleasedOnce) {
    HGLOBAL h = GlobalAlloc(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0);
    std::memset(p, 7, 100);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed handle is no longer a block: it cannot be locked or freed again.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // On failure GlobalFree hands the handle back, so null means success.
    EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, ForeignHandleIsRefused) {
    // A valid address that GlobalAlloc never gave out.
    int notABlock = 0;
    EXPECT_EQ(GlobalLock(&notABlock), nullptr);
    EXPECT_FALSE(GlobalUnlock(&notABlock));
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
}
