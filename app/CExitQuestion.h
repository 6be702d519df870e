// What a work screen's view answers when its child frame is closed: the scanning screens ask
// about unsaved sheets or pending uploads there. 0 keeps the frame open.
#pragma once

class CExitQuestion {
public:
    virtual ~CExitQuestion() = default;
    virtual int ConfirmExit() = 0;
};
