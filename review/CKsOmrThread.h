// The walk of the batch recognition panel's "识别全部": on a worker thread, each row's page-1 image
// is read into an image of its own and recognised as page 1 with the panel's template; the row's
// record and the image go to the panel on the UI thread (UiApp::SendToUi), row after row, and the
// panel alone writes its list, view and stored results. The walk looks at the worker's stop flag
// before each row.
#pragma once

#include "common/OMR.h"
#include "image/CGxImage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CKsOmrPanel;
class TMbTemplate;
namespace ui {
class UiWorker;
}

class CKsOmrThread {
public:
    struct Job {
        std::vector<std::string> paths; // the image of each row in row order; empty when none can be named
        TMbTemplate* tpl = nullptr;     // the panel keeps it unchanged while the walk runs
        std::array<int, 5> options{};
        bool scrambled = false;
        std::string nameKey, imageKey;
    };

    CKsOmrThread(CKsOmrPanel* owner, Job job) : m_owner(owner), m_job(std::move(job)) {}

    // The worker's body; ends with the owner's EndWalk, also when stopped.
    void Run(ui::UiWorker& worker);

    CKsOmrPanel* m_owner;

private:
    Job m_job;
};
