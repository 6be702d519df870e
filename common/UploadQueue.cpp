#include "common/UploadQueue.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "common/PathError.h"

#include <filesystem>
#include <system_error>

namespace UploadQueue {

bool OpenRead(CIniFile& ini, const std::function<std::string()>& folder, const std::string& name) {
    if (!CUtils::IsSafePathComponent(name))
        return false;
    try {
        ini.SetFolder(folder());
    } catch (const PathError&) {
        return false;
    }
    ini.SetFileName(name);
    return ini.OpenRead() != 0;
}

std::string OpenedName(const CIniFile& ini) {
    return ini.GetFileName().substr(0, ini.GetFileName().size() - 4);
}

bool OpenWrite(CIniFile& ini, const std::string& path) {
    if (path.empty())
        return false;
    ini.SetFolder(path.substr(0, path.rfind('/')));
    ini.SetFileName(path.substr(path.rfind('/') + 1));
    if (ini.OpenWrite() == 0)
        return false;
    ini.WriteSection(kSection);
    return true;
}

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

bool MoveRecord(const std::string& from, const std::string& to, const std::function<bool()>& writeNew) {
    return !from.empty() && !to.empty() && MoveTask(writeNew, to, from) == Move::Done;
}

bool RemoveRecord(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::remove(path, ec) && !ec;
}

std::string AttemptTime(int state) {
    return state == 0 ? std::string() : CParam::GetNowText();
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
