/*
 * Saves a class's homework scores to the server and then writes one waiting upload task for each
 * scanned student. Table rows become KS records, the operator confirms the count, the server call
 * comes next, and tasks are queued only after it succeeded. Students whose task could not be
 * written are remembered in m_unqueued together with the set and the records. A repeated save of
 * the same data then writes just those tasks and does not send the scores again.
 */
#include "homework/HomeworkSave.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
#include "common/UploadQueue.h"
#include "data/WSClient.h"
#include "homework/CZyUpload.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Only the two named states are told apart; every other text, an empty one included, counts as
// "2".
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
        // Unscanned rows are left out here, so both the server request and the upload queue see
        // scanned students only.
        if (k.scanstatus == "0")
            continue;
        k.msg = row.info;
        k.kgstr = row.result;
        students.push_back(std::move(k));
    }
    return students;
}

namespace {

bool SameSet(const TT& a, const TT& b) {
    return a.xdh == b.xdh && a.sxh == b.sxh && a.xxh == b.xxh && a.njh == b.njh && a.bjh == b.bjh &&
           a.kmh == b.kmh && a.tth == b.tth;
}

// The fields of a student the request sends.
bool SameStudents(const std::vector<KS>& a, const std::vector<KS>& b) {
    // The four-iterator form also compares lengths, so lists of different size are unequal. Order
    // counts too: the same students in another row order are treated as a new save.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KS& x, const KS& y) {
        return x.zwh == y.zwh && x.ksh == y.ksh && x.scanschedule == y.scanschedule &&
               x.scanstatus == y.scanstatus && x.kgstr == y.kgstr && x.msg == y.msg;
    });
}

// The key of the student a task uploads: the set and the student number.
std::string StudentKey(const TT& set, const std::string& ksh) {
    // The tabs keep neighbouring fields apart: without them 1 and 12 would give the same key as 11
    // and 2.
    return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", set.xdh, set.sxh, set.xxh, set.njh, set.bjh, set.kmh,
                       set.tth, ksh);
}

} // namespace

std::vector<std::string> HomeworkSave::Queue(const TT& set, const std::vector<KS>& students) {
    CZyUpload task;
    task.tt = set;
    // Set once on the template and copied into each student's task, so the tasks of one save share
    // the same pc and savesj.
    task.pc = GetUniqueDayMillis();
    task.savesj = CParam::GetNowText();
    task.uploadzt = CZyUpload::kWaiting;
    UploadQueue::WaitingTasks earlier(CParam::GetHomeworkUploadTaskDir, [](const std::string& name) {
        CZyUpload queued;
        // A task that does not load or has no student number gets an empty key, as there is no
        // student to match it to.
        if (queued.Load(CZyUpload::kWaiting, name) != 1 || queued.ksh.empty())
            return std::string();
        return StudentKey(queued.tt, queued.ksh);
    });
    std::vector<std::string> missed;
    for (const KS& k : students) {
        CZyUpload student = task;
        student.ksh = k.ksh;
        student.zwh = fmt::format("{}", k.zwh);
        student.zyknum = CUtils::ToInt(k.scanschedule);
        // Replace is called only after the new task was written. If writing fails, it is not
        // called for this student, whose number is returned instead.
        if (student.Save(CZyUpload::kWaiting) == 1)
            earlier.Replace(StudentKey(set, k.ksh), student.GetFileName() + ".ini");
        else
            missed.push_back(k.ksh);
    }
    return missed;
}

std::string HomeworkSave::Save(const std::string& userid, const TT& set, const std::vector<Row>& rows,
                               const Ask& ask, std::vector<std::string>* notQueued) {
    if (rows.empty())
        return "没有数据需要保存";
    const std::vector<KS> students = ScannedStudents(rows);
    if (students.empty())
        return "没有已扫描的学生";
    // Declining returns an empty text and leaves notQueued and m_unqueued as they were.
    if (!ask(fmt::format("已扫描的学生有{},\n确实要保存吗?", students.size())))
        return {};
    std::vector<KS> toQueue = students;
    // If 2 of 30 tasks failed last time and nothing changed since, toQueue shrinks to those 2 and
    // the server is not called. A changed score, seat or set field makes the comparison fail, and
    // the full save runs.
    if (m_unqueued && SameSet(m_unqueued->set, set) && SameStudents(m_unqueued->students, students)) {
        // The server has these scores already: only the tasks missing from that save are written.
        const std::vector<std::string>& numbers = m_unqueued->numbers;
        std::erase_if(toQueue, [&](const KS& k) {
            return std::find(numbers.begin(), numbers.end(), k.ksh) == numbers.end();
        });
    } else {
        std::string error;
        if (WSClient::SaveHomework(error, userid, set.xxh, set.xdh, set.njh, set.bjh, set.kmh, set.tth,
                                   students) != 1)
            return "作业保存失败:" + error;
    }
    // Reached only when the server has the scores; a failed request returned above and kept the
    // earlier record.
    m_unqueued.reset();
    const std::vector<std::string> missed = Queue(set, toQueue);
    // The full student list is stored, not toQueue, because the next save compares it with all
    // scanned rows. Storing the shortened list would make a second retry look like new data.
    if (!missed.empty())
        m_unqueued = Unqueued{set, students, missed};
    if (notQueued)
        *notQueued = missed;
    std::string message =
        "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片是否已上传完成";
    if (!missed.empty())
        message +=
            "\n" + ImageFolderRules::FailedFilesText("以下学生的作业卡未能加入上传队列,请重新保存:", missed);
    return message;
}
