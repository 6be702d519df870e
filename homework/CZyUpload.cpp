/*
 * Turns one homework upload task into an INI file and back, and moves that file between the
 * waiting, failed and success folders. Save, DeleteFile and the moves find the file through
 * PathIn, which prefers the name remembered by Load over one made from the fields. MarkDone and
 * MarkFailed hand the record to UploadQueue::MarkAttempt with a move out of the waiting folder.
 * Requeue goes the other way, working on a copy freshly read from disk.
 */
#include "homework/CZyUpload.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/UploadQueue.h"

#include <fmt/format.h>

using UploadQueue::kSection;
using UploadQueue::TaskText;

std::string CZyUpload::GetFolder(int state) const {
    switch (state) {
    case kWaiting:
        return CParam::GetHomeworkUploadTaskDir();
    case kFailed:
        return CParam::GetHomeworkUploadFailedDir();
    default:
        // Only this folder depends on tt, so the set's fields must be filled before it is asked
        // for.
        return CParam::GetHomeworkUploadSuccessDir(tt);
    }
}

std::string CZyUpload::GetFileName() const {
    // With njh 7, kmh "02", bjh 3, tth "15", zwh "08" and pc 34512 the name is
    // "7_02_3_15_08_34512". The student number is not part of it.
    return fmt::format("{}_{}_{}_{}_{}_{}", tt.njh, tt.kmh, tt.bjh, tt.tth, zwh, pc);
}

std::string CZyUpload::CheckFields() const {
    struct Number {
        int value;
        const char* what;
    };
    for (const Number& n : {Number{tt.xdh, "学段号"}, Number{tt.xxh, "学校号"}, Number{tt.njh, "年级号"},
                            Number{tt.bjh, "班级号"}})
        if (n.value < 0)
            return fmt::format("{}无效:{}", n.what, n.value);
    // An empty seat passes here and is left to the name check below. A sign is refused too, since
    // "-1" contains a character that is not a digit.
    if (!zwh.empty() && zwh.find_first_not_of("0123456789") != std::string::npos)
        return fmt::format("座位号无效:{}", zwh);
    struct Field {
        const std::string& text;
        const char* what;
    };
    // The fields are tried in this order and the first bad one ends the check, so a task with a
    // bad subject and a bad student number reports the subject only.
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

// An empty result is the sign that there is no usable path; a PathError from the folder is turned
// into it as well.
std::string CZyUpload::PathIn(int state) const {
    // A task read from a file keeps that file's name; a new one is named by its fields, which must
    // each stay inside the name.
    if (m_file.empty() && !CheckFields().empty())
        return {};
    const std::string name = (m_file.empty() ? GetFileName() : m_file) + ".ini";
    // This also covers a name taken from m_file, which the field check above does not look at.
    if (!CUtils::IsSafePathComponent(name))
        return {};
    try {
        return GetFolder(state) + "/" + name;
    } catch (const PathError& e) {
        // The caller sees only an empty path, so the reason is noted here before it is lost.
        UploadQueue::NoteMoveFailure(e.what());
        return {};
    }
}

// The keys must match those in Load. The type "lx" is written but not read back.
int CZyUpload::Save(int state) const {
    CIniFile ini;
    if (!UploadQueue::OpenWrite(ini, PathIn(state)))
        return 0;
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
    // The result of Close decides, so a file that could not be finished is not reported as
    // written.
    return ini.Close() != 0 ? 1 : 0;
}

int CZyUpload::Load(int state, const std::string& name) {
    CIniFile ini;
    if (!UploadQueue::OpenRead(
            ini, [&] { return GetFolder(state); }, name))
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
    // From here on PathIn uses this name, so later changes to the fields do not make the record
    // lose its file.
    m_file = UploadQueue::OpenedName(ini);
    return 1;
}

int CZyUpload::DeleteFile(int state) const {
    return UploadQueue::RemoveRecord(PathIn(state)) ? 1 : 0;
}

bool CZyUpload::MoveBetween(int from, int to) const {
    // Both paths carry the same file name in different folders. The callback writes the record as
    // it stands now, so fields changed since Load, such as errmsg, reach the new copy.
    return UploadQueue::MoveRecord(PathIn(from), PathIn(to), [&] { return Save(to) == 1; });
}

int CZyUpload::MarkDone() {
    // The move acts on the task handed to the callback, not on this object.
    return UploadQueue::MarkAttempt(*this, kUploaded, {},
                                    [](const CZyUpload& t) { return t.MoveBetween(kWaiting, kUploaded); });
}

int CZyUpload::MarkFailed(const std::string& error) {
    return UploadQueue::MarkAttempt(*this, kFailed, error,
                                    [](const CZyUpload& t) { return t.MoveBetween(kWaiting, kFailed); });
}

int CZyUpload::Requeue(int state) {
    // All work is done on a copy, so a failure at any step leaves this record unchanged. Loading
    // again makes the fields on disk count, not those in memory.
    CZyUpload task = *this;
    if (task.Load(state, m_file.empty() ? GetFileName() : m_file) != 1)
        return 0;
    if (UploadQueue::MarkAttempt(task, kWaiting, {},
                                 [state](const CZyUpload& t) { return t.MoveBetween(state, kWaiting); }) != 1)
        return 0;
    *this = task;
    return 1;
}
