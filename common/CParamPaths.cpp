/*
 * Works out where images, logs, uploads and templates are kept: working data under PICDIR,
 * templates under the program folder. The directory getters build on one another from the root
 * down, and Extend makes missing levels on the way, so merely asking for a folder also creates it.
 * Text that becomes part of a path is checked before it is joined in; numbers are turned into text
 * by Num or the format call. The exam template, page image and clip paths are only composed, and
 * no folder is created for them.
 */
#include "common/CParam.h"

#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/TT.h"

#include <fmt/format.h>

#include <initializer_list>

namespace {

// Appends each level to base with "/", creating every missing one; base itself must exist.
std::string Extend(std::string base, std::initializer_list<std::string> levels) {
    // Levels are made in order because each needs its parent: "/p" with "7" and "02" makes "/p/7",
    // then "/p/7/02". If a level fails with an exception, those before it stay on disk.
    for (const std::string& level : levels) {
        base += "/" + level;
        CUtils::EnsureFolder(base);
    }
    return base;
}

std::string Num(int value) {
    return CUtils::IntToStr(value);
}

std::string Root() {
    // PICDIR is read at each call, so a changed value applies from the next path built; GetTestDir
    // differs, as it keeps its first result.
    return CParam::PICDIR.get();
}

// Common start of the exam folders: testh 7 and kmh "02" give PICDIR/7/02. The check comes before
// Extend, so a refused kmh creates nothing, not even the exam level.
std::string SubjectDir(int testh, const std::string& kmh) {
    CUtils::CheckPathComponent(kmh, "科目号");
    return Extend(Root(), {Num(testh), kmh});
}

// Callers run this before they ask for the parent folder, so a refused sub leaves no half-built
// room or batch tree.
void CheckSub(const std::string& sub) {
    CUtils::CheckPathComponent(sub, "子文件夹名");
}

} // namespace

std::string CParam::GetBlankDir(const std::string& name, int testh, const std::string& kmh) {
    // Checked ahead of SubjectDir, which already creates folders.
    CUtils::CheckPathComponent(name, "模板名");
    return Extend(SubjectDir(testh, kmh), {"blank", name});
}

std::string CParam::GetFormDir(const std::string& name, int testh, const std::string& kmh) {
    CUtils::CheckPathComponent(name, "模板名");
    return Extend(SubjectDir(testh, kmh), {"form", name});
}

// Room 5 of exam 7, subject "02", is PICDIR/7/02/ss_5. The scan, error, backup, over and log
// folders of the room hang below it, so renaming this level moves them all.
std::string CParam::GetRoomDir(int testh, const std::string& kmh, int room) {
    return Extend(SubjectDir(testh, kmh), {"ss_" + Num(room)});
}

std::string CParam::GetRoomScanDir(int testh, const std::string& kmh, int room) {
    return Extend(GetRoomDir(testh, kmh, room), {"scan"});
}

std::string CParam::GetRoomErrorDir(int testh, const std::string& kmh, int room) {
    return Extend(GetRoomDir(testh, kmh, room), {"error"});
}

std::string CParam::GetRoomBackupDir(int testh, const std::string& kmh, int room) {
    return Extend(GetRoomDir(testh, kmh, room), {"backup"});
}

std::string CParam::GetRoomOverDir(int testh, const std::string& kmh, int room, const std::string& sub) {
    CheckSub(sub);
    return Extend(GetRoomDir(testh, kmh, room), {"over", sub});
}

std::string CParam::GetRoomLogDir(int testh, const std::string& kmh, int room, const std::string& sub) {
    CheckSub(sub);
    return Extend(GetRoomDir(testh, kmh, room), {"log", sub});
}

// Upload folders here belong to one subject of one exam; homework uses a separate tree directly
// under PICDIR/upload.
std::string CParam::GetUploadDir(int testh, const std::string& kmh) {
    return Extend(SubjectDir(testh, kmh), {"upload"});
}

std::string CParam::GetUploadTaskDir(int testh, const std::string& kmh) {
    return Extend(GetUploadDir(testh, kmh), {"task"});
}

std::string CParam::GetUploadSuccessDir(int testh, const std::string& kmh) {
    return Extend(GetUploadDir(testh, kmh), {"success"});
}

std::string CParam::GetUploadFailedDir(int testh, const std::string& kmh) {
    return Extend(GetUploadDir(testh, kmh), {"faild"});
}

std::string CParam::GetSiteDir(int testh, const std::string& kmh, int site) {
    // Site 3 of exam 7, subject "02", is PICDIR/7/02/kc/kc_3. The extra kc level keeps the sites
    // apart from the ss_ room folders.
    return Extend(SubjectDir(testh, kmh), {"kc", "kc_" + Num(site)});
}

// Lies beside the pc_ batch folders of the site; CPc keeps its counter and batch records here.
std::string CParam::GetSiteDbDir(int testh, const std::string& kmh, int site) {
    return Extend(GetSiteDir(testh, kmh, site), {"db"});
}

// CPc counts batches separately for each site, so the same batch number can occur at two sites and
// the site has to stay in the path.
std::string CParam::GetBatchDir(int testh, const std::string& kmh, int site, int batch) {
    return Extend(GetSiteDir(testh, kmh, site), {"pc_" + Num(batch)});
}

std::string CParam::GetBatchScanDir(int testh, const std::string& kmh, int site, int batch) {
    return Extend(GetBatchDir(testh, kmh, site, batch), {"scan"});
}

std::string CParam::GetBatchErrorDir(int testh, const std::string& kmh, int site, int batch) {
    return Extend(GetBatchDir(testh, kmh, site, batch), {"error"});
}

std::string CParam::GetBatchBackupDir(int testh, const std::string& kmh, int site, int batch) {
    return Extend(GetBatchDir(testh, kmh, site, batch), {"backup"});
}

std::string CParam::GetBatchOverDir(int testh, const std::string& kmh, int site, int batch,
                                    const std::string& sub) {
    CheckSub(sub);
    return Extend(GetBatchDir(testh, kmh, site, batch), {"over", sub});
}

std::string CParam::GetBatchLogDir(int testh, const std::string& kmh, int site, int batch,
                                   const std::string& sub) {
    CheckSub(sub);
    return Extend(GetBatchDir(testh, kmh, site, batch), {"log", sub});
}

std::string CParam::GetMapDir(int testh, const std::string& kmh) {
    return Extend(SubjectDir(testh, kmh), {"map"});
}

std::string CParam::GetMapSubDir(int testh, const std::string& kmh, const std::string& ksh) {
    CUtils::CheckPathComponent(ksh, "考生号");
    // Shorter numbers are padded with zeros on the left to 12 characters, so the two substr calls
    // below always have at least 12 to cut from.
    std::string K = ksh.size() >= 12 ? ksh : std::string(12 - ksh.size(), '0') + ksh;
    // The last four characters are left out, so numbers that differ only there share a folder.
    // "12345" becomes "000000012345" and gives map/0000/0001; "20240112345678" gives
    // map/202401/1234.
    return Extend(GetMapDir(testh, kmh), {K.substr(0, K.size() - 8), K.substr(K.size() - 8, 4)});
}

std::string CParam::GetTestDir() {
    // The folder is made only while the stored text is empty. After that the text is returned with
    // no disk access, so a later change of PICDIR or a deleted folder is not noticed here.
    return testDir.update([](std::string& dir) {
        if (dir.empty())
            dir = Extend(Root(), {"test"});
        return dir;
    });
}

std::string CParam::BuildHomeworkPath(const std::string& root, const std::string& kmh, int term,
                                      int /*unused*/, int school, int grade, int cls,
                                      const std::string& set) {
    CUtils::CheckPathComponent(kmh, "科目号");
    CUtils::CheckPathComponent(set, "套题号");
    // The folder order differs from the parameter order: term 1, school 20, grade 3, kmh "02",
    // class 5 and set "9" give root/1/20/3/02/5/9. The unnamed argument has no effect on the path.
    return Extend(root, {Num(term), Num(school), Num(grade), kmh, Num(cls), set});
}

std::string CParam::GetHomeworkDir(const std::string& kmh, int term, int unused, int school, int grade,
                                   int cls, const std::string& set) {
    return BuildHomeworkPath(Root(), kmh, term, unused, school, grade, cls, set);
}

std::string CParam::GetHomeworkScanDir(const std::string& kmh, int term, int unused, int school, int grade,
                                       int cls, const std::string& set) {
    return Extend(GetHomeworkDir(kmh, term, unused, school, grade, cls, set), {"scan"});
}

std::string CParam::GetHomeworkBackupDir(const std::string& kmh, int term, int unused, int school, int grade,
                                         int cls, const std::string& set) {
    return Extend(GetHomeworkDir(kmh, term, unused, school, grade, cls, set), {"backup"});
}

std::string CParam::GetHomeworkErrorDir(const std::string& kmh, int term, int unused, int school, int grade,
                                        int cls, const std::string& set) {
    return Extend(GetHomeworkDir(kmh, term, unused, school, grade, cls, set), {"error"});
}

std::string CParam::GetHomeworkCardRoot(const std::string& kmh, int term, int unused, int school, int grade,
                                        int cls, const std::string& set) {
    return Extend(GetHomeworkDir(kmh, term, unused, school, grade, cls, set), {"zyk"});
}

std::string CParam::GetHomeworkCropRoot(const std::string& kmh, int term, int unused, int school, int grade,
                                        int cls, const std::string& set) {
    return Extend(GetHomeworkDir(kmh, term, unused, school, grade, cls, set), {"cqk"});
}

std::string CParam::GetHomeworkCardDir(const std::string& kmh, int term, int unused, int school, int grade,
                                       int cls, const std::string& set, const std::string& key) {
    // The key is checked before the card root is requested, because that request creates the whole
    // homework path.
    CUtils::CheckPathComponent(key, "考生号");
    return Extend(GetHomeworkCardRoot(kmh, term, unused, school, grade, cls, set), {key});
}

std::string CParam::GetHomeworkCropDir(const std::string& kmh, int term, int unused, int school, int grade,
                                       int cls, const std::string& set, const std::string& key) {
    CUtils::CheckPathComponent(key, "考生号");
    return Extend(GetHomeworkCropRoot(kmh, term, unused, school, grade, cls, set), {key});
}

std::string CParam::GetHomeworkUploadTaskDir() {
    return Extend(Root(), {"upload", "task"});
}

std::string CParam::GetHomeworkUploadFailedDir() {
    return Extend(Root(), {"upload", "faild"});
}

std::string CParam::GetHomeworkUploadSuccessDir(const TT& set) {
    // Repeats the homework layout below upload/success, so uploaded sets stay separated by the
    // same levels as the working folders. These two levels are created before the kmh and set
    // checks run.
    std::string root = Extend(Root(), {"upload", "success"});
    return BuildHomeworkPath(root, set.kmh, set.xdh, set.sxh, set.xxh, set.njh, set.bjh, set.tth);
}

// Only composes the path, so the folder may not exist; code that writes there must create it
// first. The name is checked without its extension.
std::string CParam::MakeTemplatePath(int testh, const std::string& kmh, const std::string& name) {
    CUtils::CheckPathComponent(kmh, "科目号");
    CUtils::CheckPathComponent(name, "模板名");
    return fmt::format("{}/{}/{}/{}", GetAppDir(), testh, kmh, AddTemplateExt(name));
}

std::string CParam::MakePageImagePath(int testh, const std::string& kmh, const std::string& name, int page) {
    CUtils::CheckPathComponent(kmh, "科目号");
    CUtils::CheckPathComponent(name, "模板名");
    // The page number follows the name, and the extension is fixed instead of taken from TYPE:
    // name "A" and page 2 give "A_2.jpg".
    std::string file = fmt::format("{}_{}.jpg", name, page);
    return fmt::format("{}/{}/{}/{}", GetAppDir(), testh, kmh, file);
}

std::string CParam::MakeClipPath(int testh, const std::string& kmh, const std::string& name) {
    CUtils::CheckPathComponent(kmh, "科目号");
    CUtils::CheckPathComponent(name, "模板名");
    return fmt::format("{}/{}/{}/{}", GetAppDir(), testh, kmh, AddClipExt(name));
}

std::string CParam::MakeHomeworkTemplatePath(const std::string& name) {
    CUtils::CheckPathComponent(name, "模板名");
    std::string file = AddTemplateExt(name);
    // Unlike the exam template path, this one creates its folders, so the program folder must be
    // writable if they are missing. The template file itself is not created.
    return Extend(GetAppDir(), {"模板", "课外作业"}) + "/" + file;
}
