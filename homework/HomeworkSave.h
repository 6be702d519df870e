// The homework screen's save ("保存"), without widgets: the scanned students of the class's rows go
// to the server in one "/savezy" request and, once the server has accepted them, each gets an upload
// task in the waiting queue (CZyUpload), which replaces a task of the student still waiting. The
// screen keeps one of these, hands over its rows and a way to ask the operator, and shows the
// message it gets back.
//
// When some tasks of a save could not be written, the save remembers them: saving the same
// students again, unchanged, only queues those, without sending the scores a second time.
#pragma once

#include "common/KS.h"
#include "common/TT.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class HomeworkSave {
public:
    // One row of the student list as shown: columns 0 "座位", 1 "学号", 3 "卡数", 4 "状态",
    // 5 "扫描信息" and 6 "识别结果".
    struct Row {
        std::string seat;
        std::string ksh;
        std::string cards;
        std::string state;
        std::string info;
        std::string result;
    };
    // Asks a Yes/No question; true for Yes.
    using Ask = std::function<bool(const std::string& question)>;

    // The students that were scanned (state other than "未扫描"), in row order, as the request
    // sends them.
    static std::vector<KS> ScannedStudents(const std::vector<Row>& rows);

    // The whole save of the rows for question set set: the message for the operator (empty when the
    // operator answered No, nothing then having been sent). notQueued, when given, gets the numbers
    // of the saved students whose upload task could not be written; the message names them too.
    std::string Save(const std::string& userid, const TT& set, const std::vector<Row>& rows, const Ask& ask,
                     std::vector<std::string>* notQueued = nullptr);

private:
    // Writes the tasks of students, all with one stamp and request time; the numbers not written.
    static std::vector<std::string> Queue(const TT& set, const std::vector<KS>& students);

    // The last save the server took whose tasks were not all written: its set, its students as
    // sent, and the numbers of those still to queue.
    struct Unqueued {
        TT set;
        std::vector<KS> students;
        std::vector<std::string> numbers;
    };
    std::optional<Unqueued> m_unqueued;
};
