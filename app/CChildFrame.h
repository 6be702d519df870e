// The child frame of a work screen. Its frame is the window layer's (ui::UiChildFrame); what it
// adds is the close question: a view that keeps state worth asking about (CExitQuestion) is asked,
// every other view closes at once.
#pragma once

namespace ui {
class UiChildFrame;
}

class CChildFrame {
public:
    CChildFrame() = delete;
    // True when the frame may close.
    static bool OnClose(ui::UiChildFrame& frame);
};
