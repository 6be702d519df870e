#include "homework/CZyUpload.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/UploadQueue.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kSection = "Upload";

} // namespace

std::string CZyUpload::GetFolder(int state) const {
    switch (state) {
    case kWaiting:
        return CParam::GetHomeworkUploadTaskDir();
    case kFailed:
        return CParam::GetHomeworkUploadFailedDir();
    default:
        return CParam::GetHomeworkUploadSuccessDir(tt);
    }
}

std::string CZyUpload::GetFileName() const {
    return fmt::format("{}_{}_{}_{}_{}_{}", tt.njh, tt.kmh, tt.bjh, tt.tth, zwh, pc);
}

std::string CZyUpload::CheckFields() const {
    struct Field {
        const std::string& text;
        const char* what;
    };
    for (const Field& f :
         {Field{tt.kmh, "科目号"}, Field{tt.tth, "套题号"}, Field{ksh, "学号"}, Field{zwh, "座位号"}}) {
        try {
            CUtils::CheckPathComponent(f.text, f.what);
        } catch (const PathError& e) {
            return e.what();
        }
    }
    return {};
}

std::string CZyUpload::PathIn(int state) const {
    // A task read from a file keeps that file's name; a new one is named by its fields, which must
    // each stay inside the name.
    if (m_file.empty() && !CheckFields().empty())
        return {};
    const std::string name = (m_file.empty() ? GetFileName() : m_file) + ".ini";
    if (!CUtils::IsSafePathComponent(name))
        return {};
    try {
        return GetFolder(state) + "/" + name;
    } catch (const PathError&) {
        return {};
    }
}

int CZyUpload::Save(int state) const {
    const std::string path = PathIn(state);
    if (path.empty())
        return 0;
    using UploadQueue::TaskText;
    CIniFile ini;
    ini.SetFolder(path.substr(0, path.rfind('/')));
    ini.SetFileName(path.substr(path.rfind('/') + 1));
    if (ini.OpenWrite() == 0)
        return 0;
    ini.WriteSection(kSection);
    ini.WriteInt("pc", pc);
    ini.WriteInt("xdh", tt.xdh);
    ini.WriteInt("sxh", tt.sxh);
    ini.WriteInt("xxh", tt.xxh);
    ini.WriteInt("njh", tt.njh);
    ini.WriteString("kmh", TaskText(tt.kmh));
    ini.WriteInt("bjh", tt.bjh);
    ini.WriteString("lx", kType);
    ini.WriteString("tth", TaskText(tt.tth));
    ini.WriteString("zwh", TaskText(zwh));
    ini.WriteString("ksh", TaskText(ksh));
    ini.WriteInt("zyknum", zyknum);
    ini.WriteString("savesj", TaskText(savesj));
    ini.WriteString("uploadsj", TaskText(uploadsj));
    ini.WriteInt("uploadzt", uploadzt);
    ini.WriteString("errmsg", TaskText(errmsg));
    return ini.Close() != 0 ? 1 : 0;
}

int CZyUpload::Load(int state, const std::string& name) {
    if (!CUtils::IsSafePathComponent(name))
        return 0;
    CIniFile ini;
    try {
        ini.SetFolder(GetFolder(state));
    } catch (const PathError&) {
        return 0;
    }
    ini.SetFileName(name);
    if (ini.OpenRead() == 0)
        return 0;
    ini.ReadInt(kSection, "pc", pc);
    ini.ReadInt(kSection, "xdh", tt.xdh);
    ini.ReadInt(kSection, "sxh", tt.sxh);
    ini.ReadInt(kSection, "xxh", tt.xxh);
    ini.ReadInt(kSection, "njh", tt.njh);
    ini.ReadString(kSection, "kmh", tt.kmh);
    ini.ReadInt(kSection, "bjh", tt.bjh);
    ini.ReadString(kSection, "tth", tt.tth);
    ini.ReadString(kSection, "zwh", zwh);
    ini.ReadString(kSection, "ksh", ksh);
    ini.ReadInt(kSection, "zyknum", zyknum);
    ini.ReadString(kSection, "savesj", savesj);
    ini.ReadString(kSection, "uploadsj", uploadsj);
    ini.ReadInt(kSection, "uploadzt", uploadzt);
    ini.ReadString(kSection, "errmsg", errmsg);
    ini.Close();
    m_file = ini.GetFileName().substr(0, ini.GetFileName().size() - 4);
    return 1;
}

int CZyUpload::DeleteFile(int state) const {
    const std::string path = PathIn(state);
    std::error_code ec;
    return !path.empty() && std::filesystem::remove(path, ec) && !ec ? 1 : 0;
}

int CZyUpload::MoveFromWaiting(int state) {
    const std::string from = PathIn(kWaiting);
    const std::string to = PathIn(state);
    if (from.empty() || to.empty())
        return 0;
    const auto moved = UploadQueue::MoveTask([&] { return Save(state) == 1; }, to, from);
    return moved == UploadQueue::Move::Done ? 1 : 0;
}

int CZyUpload::MarkDone() {
    CZyUpload marked = *this;
    marked.uploadzt = kUploaded;
    marked.uploadsj = CParam::GetNowText();
    marked.errmsg.clear();
    if (marked.MoveFromWaiting(kUploaded) != 1)
        return 0;
    *this = marked;
    return 1;
}

int CZyUpload::MarkFailed(const std::string& error) {
    CZyUpload marked = *this;
    marked.uploadzt = kFailed;
    marked.uploadsj = CParam::GetNowText();
    marked.errmsg = UploadQueue::TaskText(error);
    if (marked.MoveFromWaiting(kFailed) != 1)
        return 0;
    *this = marked;
    return 1;
}

int CZyUpload::Requeue(int state) {
    CZyUpload task = *this;
    if (task.Load(state, m_file.empty() ? GetFileName() : m_file) != 1)
        return 0;
    task.uploadsj.clear();
    task.errmsg.clear();
    task.uploadzt = kWaiting;
    const std::string from = task.PathIn(state);
    const std::string to = task.PathIn(kWaiting);
    if (from.empty() || to.empty())
        return 0;
    if (UploadQueue::MoveTask([&] { return task.Save(kWaiting) == 1; }, to, from) != UploadQueue::Move::Done)
        return 0;
    *this = task;
    return 1;
}
