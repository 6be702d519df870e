/*
 * Lets a frame close unless its active view is a CExitQuestion whose ConfirmExit returns 0.
 */
#include "app/CChildFrame.h"

#include "app/CExitQuestion.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiDialog.h"

#include <QMdiSubWindow>

bool CChildFrame::OnClose(ui::UiChildFrame& frame) {
    auto* question = dynamic_cast<CExitQuestion*>(frame.GetActiveView());
    return question == nullptr || question->ConfirmExit() != 0;
}
