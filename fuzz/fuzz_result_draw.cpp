// Feeds arbitrary bytes to the reader of stored result strings and draws what it
// read, as the review screens do: every input must be read or refused, written
// back and drawn without a crash, leak, overflow or read past a buffer.
#include "recognition/ResultDraw.h"
#include "recognition/ResultString.h"
#include "recognition/TImageDrawTarget.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Scales what it is given the way the page image view does, so that a value the
// view could not scale shows up here.
class ScalingView : public TImageDrawTarget {
public:
    int DrawImageRect(int x1, int y1, int x2, int y2, int) override { return scale(x1, y1, x2, y2); }
    int DrawImageLine(int x1, int y1, int x2, int y2, int) override { return scale(x1, y1, x2, y2); }
    void InvalidateView() override {}

private:
    static int scale(int x1, int y1, int x2, int y2) {
        constexpr double zoom = 64.0;
        return static_cast<int>(x1 * zoom + 0.5) ^ static_cast<int>(y1 * zoom + 0.5) ^
               static_cast<int>(x2 * zoom + 0.5) ^ static_cast<int>(y2 * zoom + 0.5);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::unique_ptr<TMbTemplate> templ; // outlives the page that points into it
        TPaperPage page;
        if (fromResultString(&page, text, templ) >= 0)
            toResultString(&page);
        destroyPaperPage(&page);
    }
    ScalingView view;
    drawResultString(&view, text, true, true);
    return 0;
}
