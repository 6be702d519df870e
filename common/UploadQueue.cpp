#include "common/UploadQueue.h"

#include "common/ImageFolderRules.h"

#include <filesystem>
#include <system_error>

namespace UploadQueue {

std::string TaskText(const std::string& text) {
    std::string line = ImageFolderRules::OneLine(text);
    // A CR alone would fail the write as well.
    std::erase(line, '\r');
    return line;
}

Move MoveTask(const std::function<bool()>& writeNew, const std::string& newPath, const std::string& oldPath) {
    if (!writeNew())
        return Move::NotWritten;
    std::error_code ec;
    if (newPath == oldPath)
        return Move::Done;
    if (std::filesystem::remove(oldPath, ec) && !ec)
        return Move::Done;
    // A task in two folders would be counted and sent twice: it stays where it was.
    std::filesystem::remove(newPath, ec);
    return Move::NotRemoved;
}

void RunPasses(const Passes& p) {
    while (!p.stopRequested()) {
        const std::vector<std::string> names = p.listWaiting();
        const int failed = p.countFailed();
        const int n = static_cast<int>(names.size());
        p.report(n, failed);
        for (int i = 0; i < n; ++i) {
            if (p.upload(names[static_cast<std::size_t>(i)]))
                p.report(n - 1 - i, failed);
            if (p.stopRequested())
                return;
            p.sleep(p.taskPauseMs);
        }
        for (int step = 0; step < p.pauseSteps; ++step) {
            if (p.stopRequested())
                return;
            p.sleep(p.pauseStepMs);
        }
    }
}

} // namespace UploadQueue
