/*
 * A task record is read from, written to and moved between three folders, each file operation
 * resolving its path through PathIn. Load remembers the name of the file it opened, and later
 * saves, moves and deletes use that name; a record that was not loaded derives it from its batch
 * and number. MarkSucceeded, MarkFailed and Requeue hand the state change and the move to
 * UploadQueue::MarkAttempt, which calls back into MoveBetween.
 */
#include "scan_site/CKcUpload.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/UploadQueue.h"

using UploadQueue::kSection;

std::string CKcUpload::GetFileName() const {
    std::string part = ksh;
    if (fnty != kExamineeTask) {
        const auto dot = ksh.find('.');
        // With pc 512, a centre task "p7.jpg.3.t" gives "512_p7", while an examinee task with the
        // same ksh would give "512_p7.jpg.3.t".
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
    // A subject key that cannot name a folder becomes an empty path here, with the reason noted in
    // the queue, so callers need not catch PathError.
    try {
        return GetFolder(testh, kmh, kind) + "/" + name;
    } catch (const PathError& e) {
        UploadQueue::NoteMoveFailure(e.what());
        return {};
    }
}

int CKcUpload::Save(int testh, const std::string& kmh, int kind) const {
    CIniFile ini;
    if (!UploadQueue::OpenWrite(ini, PathIn(testh, kmh, kind)))
        return 0;
    ini.WriteInt("pc", pc);
    ini.WriteString("ksh", UploadQueue::TaskText(ksh));
    ini.WriteString("savesj", UploadQueue::TaskText(savesj));
    ini.WriteString("uploadsj", UploadQueue::TaskText(uploadsj));
    ini.WriteInt("uploadzt", uploadzt);
    ini.WriteString("errmsg", UploadQueue::TaskText(errmsg));
    ini.WriteInt("fnty", fnty);
    // The result of Close decides whether the save counts as done, so a problem reported only at
    // closing still returns 0.
    return ini.Close() != 0 ? 1 : 0;
}

int CKcUpload::Load(int testh, const std::string& kmh, const std::string& fileName, int kind) {
    CIniFile ini;
    if (!UploadQueue::OpenRead(
            ini, [&] { return GetFolder(testh, kmh, kind); }, fileName))
        return 0;
    ini.ReadInt(kSection, "pc", pc);
    ini.ReadString(kSection, "ksh", ksh);
    ini.ReadString(kSection, "savesj", savesj);
    ini.ReadString(kSection, "uploadsj", uploadsj);
    ini.ReadInt(kSection, "uploadzt", uploadzt);
    ini.ReadString(kSection, "errmsg", errmsg);
    ini.ReadInt(kSection, "fnty", fnty);
    ini.Close();
    // Set only after a successful open, so a failed Load keeps the earlier name along with the
    // earlier fields.
    m_file = UploadQueue::OpenedName(ini);
    return 1;
}

int CKcUpload::DeleteFile(int testh, const std::string& kmh, int kind) const {
    return UploadQueue::RemoveRecord(PathIn(testh, kmh, kind)) ? 1 : 0;
}

bool CKcUpload::MoveBetween(int testh, const std::string& kmh, int from, int to) const {
    return UploadQueue::MoveRecord(PathIn(testh, kmh, from), PathIn(testh, kmh, to),
                                   [&] { return Save(testh, kmh, to) == 1; });
}

int CKcUpload::MarkSucceeded(int testh, const std::string& kmh) {
    // The callback moves the record it is handed, t, and not this object, because MoveBetween
    // saves the fields of the record it is called on.
    return UploadQueue::MarkAttempt(*this, kStateUploaded, {}, [&](const CKcUpload& t) {
        return t.MoveBetween(testh, kmh, kWaiting, kSucceeded);
    });
}

int CKcUpload::MarkFailed(int testh, const std::string& kmh, const std::string& error) {
    return UploadQueue::MarkAttempt(*this, kStateFailed, error, [&](const CKcUpload& t) {
        return t.MoveBetween(testh, kmh, kWaiting, kFailed);
    });
}

int CKcUpload::Requeue(int testh, const std::string& kmh, int kind) {
    // The work is done on a copy, so this object changes only once the move has succeeded.
    CKcUpload task = *this;
    // Reading the file again means the requeued task carries what is on disk now, not what this
    // object held.
    if (task.Load(testh, kmh, m_file.empty() ? GetFileName() : m_file, kind) != 1)
        return 0;
    if (UploadQueue::MarkAttempt(task, kStateWaiting, {}, [&](const CKcUpload& t) {
            return t.MoveBetween(testh, kmh, kind, kWaiting);
        }) != 1)
        return 0;
    *this = task;
    return 1;
}
