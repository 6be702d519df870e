#include "homework/HomeworkSave.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
#include "data/WSClient.h"
#include "homework/CZyUpload.h"

#include <fmt/format.h>

namespace {

std::string ScanStatus(const std::string& state) {
    if (state == "未扫描")
        return "0";
    if (state == "正在扫描")
        return "1";
    return "2";
}

} // namespace

std::vector<KS> HomeworkSave::ScannedStudents(const std::vector<Row>& rows) {
    std::vector<KS> students;
    for (const Row& row : rows) {
        KS k;
        k.zwh = CUtils::ToInt(row.seat);
        k.ksh = row.ksh;
        k.scanschedule = row.cards;
        k.scanstatus = ScanStatus(row.state);
        if (k.scanstatus == "0")
            continue;
        k.msg = row.info;
        k.kgstr = row.result;
        students.push_back(std::move(k));
    }
    return students;
}

std::string HomeworkSave::Save(const std::string& userid, const TT& set, const std::vector<Row>& rows,
                               const Ask& ask, std::vector<std::string>* notQueued) {
    if (rows.empty())
        return "没有数据需要保存";
    const std::vector<KS> students = ScannedStudents(rows);
    if (students.empty())
        return "没有已扫描的学生";
    if (!ask(fmt::format("已扫描的学生有{},\n确实要保存吗?", students.size())))
        return {};
    std::string error;
    if (WSClient::SaveHomework(error, userid, set.xxh, set.xdh, set.njh, set.bjh, set.kmh, set.tth,
                               students) != 1)
        return "作业保存失败:" + error;

    CZyUpload task;
    task.tt = set;
    task.pc = GetDayMillis();
    task.savesj = CParam::GetNowText();
    task.uploadzt = CZyUpload::kWaiting;
    std::vector<std::string> missed;
    for (const KS& k : students) {
        CZyUpload student = task;
        student.ksh = k.ksh;
        student.zwh = fmt::format("{}", k.zwh);
        student.zyknum = CUtils::ToInt(k.scanschedule);
        // The scores are saved either way; saving again queues a student whose task is missing.
        if (student.Save(CZyUpload::kWaiting) != 1)
            missed.push_back(k.ksh);
    }
    if (notQueued)
        *notQueued = missed;
    std::string message =
        "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片是否已上传完成";
    if (!missed.empty())
        message +=
            "\n" + ImageFolderRules::FailedFilesText("以下学生的作业卡未能加入上传队列,请重新保存:", missed);
    return message;
}
