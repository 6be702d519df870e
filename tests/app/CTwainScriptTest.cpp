// The scanner layer's own handling of what sources do, against a scripted manager:
// late pages, a refused transfer count, a failing image request, a close request.
#include <dlfcn.h>

#include <cstdlib>

#include <QWidget>
#include <gtest/gtest.h>

#include "app/CTwain.h"
#include "platform/ui/UiApp.h"
#include "tests/app/fakedsm/FakeDsm.h"

namespace {

// Keeps just the tag of each page, so the size of tags is the number of pages delivered.
class Screen : public CTwain {
public:
    using CTwain::CTwain;
    std::vector<int> tags;
    void OnImageReceived(int tag, HGLOBAL, const TW_IMAGEINFO&) override { tags.push_back(tag); }
};

class CTwainScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::UiApp::Ensure(); }
    void SetUp() override {
        // Must be set before a test constructs its Screen, so that the layer loads the scripted
        // manager.
        setenv("TESSAL_DSM", FAKE_DSM_PATH, 1);
        // The same library the layer loads; it stays loaded, so its script does too.
        void* fake = dlopen(FAKE_DSM_PATH, RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(fake, nullptr) << dlerror();
        auto scriptOf = reinterpret_cast<FakeDsmScript* (*)()>(dlsym(fake, "FakeDsm_Script"));
        ASSERT_NE(scriptOf, nullptr);
        // The script lives in the library and outlasts a test, so it is reset here; otherwise
        // settings such as failImageInfo would carry over into the next test.
        script = scriptOf();
        *script = FakeDsmScript{};
    }
    // Points later tests in the same process back at the real manager.
    void TearDown() override { setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1); }

    FakeDsmScript* script = nullptr;
    QWidget window;
};

} // namespace

TEST_F(CTwainScriptTest, LatePageWithinTheWaitsIsTransferred) {
    script->pages = 2;
    script->lateMs = 300;
    Screen screen{ui::UiWnd(&window)};
    ASSERT_EQ(screen.Acquire(42, -1), 1);
    EXPECT_EQ(screen.tags, (std::vector<int>{42, 42}));
    EXPECT_EQ(script->closes, 1);
}

TEST_F(CTwainScriptTest, NoLatePageEndsAfterEightWaitsAndCloses) {
    script->pages = 1;
    Screen screen{ui::UiWnd(&window)};
    ASSERT_EQ(screen.Acquire(1, -1), 1);
    EXPECT_EQ(screen.tags.size(), 1u);
    // One call ends the page's own transfer, and each of the eight waits for a late page makes one
    // more.
    EXPECT_EQ(script->endTransferCalls, 1 + 8);
    EXPECT_EQ(script->closes, 1);
    EXPECT_FALSE(screen.IsSourceOpen());
}

TEST_F(CTwainScriptTest, RefusedCountIsReplacedByTheSourcesOwn) {
    script->countCheckStatus = 1;
    script->ownCount = 5;
    Screen screen{ui::UiWnd(&window)};
    ASSERT_EQ(screen.Acquire(1, 3), 1);
    // The caller asked for 3, but after the refusal the source's own 5 is set. The count is an
    // upper limit: one page still ends the run normally.
    EXPECT_EQ(script->countSet, 5);
    EXPECT_EQ(screen.tags.size(), 1u);
}

TEST_F(CTwainScriptTest, FailedImageRequestEndsLikeACancelWithoutRetry) {
    script->failImageInfo = 1;
    Screen screen{ui::UiWnd(&window)};
    // Acquire returns 1 because the scan did start; the failure shows only in the missing pages
    // and the single reset.
    ASSERT_EQ(screen.Acquire(1, -1), 1);
    EXPECT_TRUE(screen.tags.empty());
    EXPECT_EQ(script->imageInfoCalls, 1);
    EXPECT_EQ(script->resets, 1);
    EXPECT_EQ(script->closes, 1);
}

TEST_F(CTwainScriptTest, CloseRequestEndsTheLoopAndClosesTheSource) {
    // The request comes as the source is enabled, before any page has been transferred.
    script->closeRequestAtEnable = 1;
    Screen screen{ui::UiWnd(&window)};
    ASSERT_EQ(screen.Acquire(1, -1), 1);
    EXPECT_TRUE(screen.tags.empty());
    EXPECT_EQ(script->closes, 1);
    EXPECT_FALSE(screen.IsSourceOpen());
}
