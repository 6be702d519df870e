/*
 * Carries out the image folder commands of a homework set: delete, back up, restore, clear, and
 * take a single accepted image out of its folder. The operator's commands check their input and
 * ask first, and only then build the folder paths, since building one may throw. Refusals and
 * failures are told through the prompts, so the returned bool only says whether the command got
 * far enough to need the list filled again. The two functions for a single image show nothing and
 * hand their reason back in report.
 */
#include "homework/HomeworkFolders.h"

#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "platform/files/MoveFile.h"

#include <exception>

namespace HomeworkFolders {

namespace {

// The folder, or empty after its builder's refusal was told.
std::string FolderOrTell(const Folder& folder, const Prompts& prompts) {
    // Turns a throwing builder into an empty string, the one failure callers have to test. The
    // reason has been told by then, so they can return without a message of their own.
    try {
        return folder();
    } catch (const std::exception& e) {
        prompts.tell(e.what());
        return {};
    }
}

bool RemoveOrTell(const std::string& path, const Prompts& prompts) {
    std::string report;
    if (ImageFolderRules::RemoveFile(path, report))
        return true;
    prompts.tell(report);
    return false;
}

} // namespace

bool DeleteImages(List list, bool all, const std::vector<std::string>& names, const Folder& folder,
                  const Prompts& prompts) {
    const bool failedList = list == List::Failed;
    if (names.empty()) {
        prompts.tell(all ? "没有图片需要删除!" : "请选择要删除的图片!");
        return false;
    }
    const char* question = failedList ? (all ? "确定要删除所有图片吗?" : "确定要删除该图片吗?")
                                      : (all ? "确实要删除所有图片吗?" : "确实要删除所选图片吗?");
    if (!prompts.ask(question))
        return false;
    const std::string dir = FolderOrTell(folder, prompts);
    if (dir.empty())
        return false;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        // On the failed list the side file goes only after its image was removed, so an image that
        // stays keeps its side file. The result is still true, because files earlier in the list
        // may already be gone.
        if (!RemoveOrTell(path, prompts) ||
            (failedList && !RemoveOrTell(ImageFolderRules::SideFileOf(path), prompts)))
            return true;
    }
    if (!failedList)
        prompts.tell("删除成功");
    return true;
}

namespace {

// Every image of one folder of the set moved into another; done (when given) told on success, the
// images that stayed named otherwise. false when a folder could not be named.
bool MoveAll(const Folder& from, const Folder& to, const std::string& ext, const char* failedHead,
             const char* done, const Prompts& prompts) {
    const std::string source = FolderOrTell(from, prompts);
    // The second builder runs only when the first gave a folder, so at most one refusal is told.
    // An empty source leaves target empty too, which lets the single test below cover both.
    const std::string target = source.empty() ? std::string() : FolderOrTell(to, prompts);
    if (target.empty())
        return false;
    // Images that could not be moved do not make the result false: others may have moved, and the
    // list has to show what remains.
    const std::vector<std::string> failed = ImageFolderRules::MoveImages(source, target, ext);
    if (!failed.empty())
        prompts.tell(ImageFolderRules::FailedFilesText(failedHead, failed));
    else if (done != nullptr)
        prompts.tell(done);
    return true;
}

} // namespace

bool MoveScansToBackup(const std::string& tth, const Folder& scan, const Folder& backup,
                       const std::string& ext, const Prompts& prompts) {
    if (tth.empty()) {
        prompts.tell("请选择套题号");
        return false;
    }
    if (!prompts.ask("确实要将备份当前班级的套题图片吗?"))
        return false;
    return MoveAll(scan, backup, ext, "以下图片未能移到备份:", "备份图片成功", prompts);
}

void ClearBackup(const std::string& tth, const Folder& backup, const std::string& ext,
                 const Prompts& prompts) {
    if (tth.empty()) {
        prompts.tell("请选择套题号");
        return;
    }
    if (!prompts.ask("确实要清除当前班级的套题图片吗?"))
        return;
    const std::string dir = FolderOrTell(backup, prompts);
    if (dir.empty())
        return;
    // The first file that cannot be removed ends the command after its reason was told, so the
    // closing message appears only when no removal failed. A folder without matching files gets
    // that message as well.
    for (const std::string& name : CUtils::ListFiles(dir, ext))
        if (!RemoveOrTell(dir + "/" + name, prompts))
            return;
    prompts.tell("清除备份图片成功!");
}

bool RestoreFromBackup(const std::string& tth, const Folder& backup, const Folder& scan,
                       const std::string& ext, const Prompts& prompts, bool ask) {
    // With ask false the set number is not looked at and nothing is asked. The null success text
    // passed to MoveAll keeps a clean restore silent, while images that stayed behind are still
    // named.
    if (ask) {
        if (tth.empty() || tth == " ") {
            prompts.tell("套题不存在,请先选择套题");
            return false;
        }
        if (!prompts.ask("确实要恢复图片吗?"))
            return false;
    }
    return MoveAll(backup, scan, ext, "以下图片未能从备份恢复:", ask ? "恢复成功!" : nullptr, prompts);
}

bool MoveToBackup(const std::string& imagePath, const std::string& backup, std::string& report) {
    // The image keeps its file name in the backup folder, and report is written only on failure.
    if (moveFile(imagePath, backup + "/" + CUtils::GetFileNameOfPath(imagePath)))
        return true;
    report = "移到备份失败:\n" + imagePath;
    return false;
}

bool MoveErrorToBackup(const std::string& imagePath, const std::string& backup, std::string& report) {
    // The order matters: the side file is removed only once the image has moved, so a failed move
    // leaves the pair together. If the removal fails, the image is already in backup although the
    // result is false.
    return MoveToBackup(imagePath, backup, report) &&
           ImageFolderRules::RemoveFile(ImageFolderRules::SideFileOf(imagePath), report);
}

} // namespace HomeworkFolders
