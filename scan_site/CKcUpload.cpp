#include "scan_site/CKcUpload.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/UploadQueue.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kSection = "Upload";

} // namespace

std::string CKcUpload::GetFileName() const {
    std::string part = ksh;
    if (fnty != kExamineeTask) {
        const auto dot = ksh.find('.');
        if (dot != std::string::npos && dot != 0)
            part = ksh.substr(0, dot);
    }
    return CUtils::IntToStr(pc) + "_" + part;
}

std::string CKcUpload::GetDisplayKsh() const {
    if (fnty == kExamineeTask)
        return ksh;
    return ksh.substr(0, ksh.find('.'));
}

std::string CKcUpload::GetFolder(int testh, const std::string& kmh, int kind) {
    switch (kind) {
    case kWaiting:
        return CParam::GetUploadTaskDir(testh, kmh);
    case kSucceeded:
        return CParam::GetUploadSuccessDir(testh, kmh);
    default:
        return CParam::GetUploadFailedDir(testh, kmh);
    }
}

std::string CKcUpload::PathIn(int testh, const std::string& kmh, int kind) const {
    const std::string name = (m_file.empty() ? GetFileName() : m_file) + ".ini";
    // The name comes from a task file or a list cell: it must stay inside its folder.
    if (!CUtils::IsSafePathComponent(name))
        return {};
    try {
        return GetFolder(testh, kmh, kind) + "/" + name;
    } catch (const PathError&) {
        return {};
    }
}

int CKcUpload::Save(int testh, const std::string& kmh, int kind) const {
    const std::string path = PathIn(testh, kmh, kind);
    if (path.empty())
        return 0;
    CIniFile ini;
    ini.SetFolder(path.substr(0, path.rfind('/')));
    ini.SetFileName(path.substr(path.rfind('/') + 1));
    if (ini.OpenWrite() == 0)
        return 0;
    ini.WriteSection(kSection);
    ini.WriteInt("pc", pc);
    ini.WriteString("ksh", UploadQueue::TaskText(ksh));
    ini.WriteString("savesj", UploadQueue::TaskText(savesj));
    ini.WriteString("uploadsj", UploadQueue::TaskText(uploadsj));
    ini.WriteInt("uploadzt", uploadzt);
    ini.WriteString("errmsg", UploadQueue::TaskText(errmsg));
    ini.WriteInt("fnty", fnty);
    return ini.Close() != 0 ? 1 : 0;
}

int CKcUpload::Load(int testh, const std::string& kmh, const std::string& fileName, int kind) {
    if (!CUtils::IsSafePathComponent(fileName))
        return 0;
    CIniFile ini;
    try {
        ini.SetFolder(GetFolder(testh, kmh, kind));
    } catch (const PathError&) {
        return 0;
    }
    ini.SetFileName(fileName);
    if (ini.OpenRead() == 0)
        return 0;
    ini.ReadInt(kSection, "pc", pc);
    ini.ReadString(kSection, "ksh", ksh);
    ini.ReadString(kSection, "savesj", savesj);
    ini.ReadString(kSection, "uploadsj", uploadsj);
    ini.ReadInt(kSection, "uploadzt", uploadzt);
    ini.ReadString(kSection, "errmsg", errmsg);
    ini.ReadInt(kSection, "fnty", fnty);
    ini.Close();
    m_file = ini.GetFileName().substr(0, ini.GetFileName().size() - 4);
    return 1;
}

int CKcUpload::DeleteFile(int testh, const std::string& kmh, int kind) const {
    const std::string path = PathIn(testh, kmh, kind);
    std::error_code ec;
    return !path.empty() && std::filesystem::remove(path, ec) && !ec ? 1 : 0;
}

int CKcUpload::MoveFromWaiting(int testh, const std::string& kmh, int kind) {
    const std::string from = PathIn(testh, kmh, kWaiting);
    const std::string to = PathIn(testh, kmh, kind);
    if (from.empty() || to.empty())
        return 0;
    const auto moved = UploadQueue::MoveTask([&] { return Save(testh, kmh, kind) == 1; }, to, from);
    return moved == UploadQueue::Move::Done ? 1 : 0;
}

int CKcUpload::MarkSucceeded(int testh, const std::string& kmh) {
    CKcUpload marked = *this;
    marked.uploadzt = kStateUploaded;
    marked.uploadsj = CParam::GetNowText();
    marked.errmsg.clear();
    if (marked.MoveFromWaiting(testh, kmh, kSucceeded) != 1)
        return 0;
    *this = marked;
    return 1;
}

int CKcUpload::MarkFailed(int testh, const std::string& kmh, const std::string& error) {
    CKcUpload marked = *this;
    marked.uploadzt = kStateFailed;
    marked.uploadsj = CParam::GetNowText();
    marked.errmsg = UploadQueue::TaskText(error);
    if (marked.MoveFromWaiting(testh, kmh, kFailed) != 1)
        return 0;
    *this = marked;
    return 1;
}

int CKcUpload::Requeue(int testh, const std::string& kmh, int kind) {
    CKcUpload task = *this;
    if (task.Load(testh, kmh, GetFileName(), kind) != 1)
        return 0;
    task.uploadsj.clear();
    task.errmsg.clear();
    task.uploadzt = kStateWaiting;
    const std::string from = task.PathIn(testh, kmh, kind);
    const std::string to = task.PathIn(testh, kmh, kWaiting);
    if (from.empty() || to.empty())
        return 0;
    if (UploadQueue::MoveTask([&] { return task.Save(testh, kmh, kWaiting) == 1; }, to, from) !=
        UploadQueue::Move::Done)
        return 0;
    *this = task;
    return 1;
}
