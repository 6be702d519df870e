#include "tests/peers/server/DemoFolder.h"

#include "common/CIniFile.h"
#include "common/CUtils.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletReplies.h"
#include "tests/peers/server/ServletScripts.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace peers {

namespace {

// The stored result text of one examinee, as the check screen asks for it.
constexpr const char* kStoredResultStatement =
    "select s.omrstr from TScanOmrData s \t\twhere s.testh=? and s.kmh=? and s.ksh=?";

// One answer file of "queries/": the rows a statement returns, for the bound values of "when:"
// only when the file has that line.
struct Answer {
    std::optional<std::vector<std::string>> when;
    QueryRows rows;
};

std::vector<std::string> SplitTabs(const std::string& text) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = text.find('\t', start);
        cells.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

std::vector<fs::path> SortedFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One record file of the folder, read through the system's own INI reader.
class Record {
public:
    Record(const fs::path& dir, const std::string& name, std::string section) : section_(std::move(section)) {
        ini_.SetFolder(dir.string());
        ini_.SetFileName(name);
        found_ = ini_.OpenRead() == 1;
    }
    ~Record() { ini_.Close(); }
    bool Found() const { return found_; }
    std::string Text(const std::string& key, const std::string& otherwise = "") {
        std::string value = otherwise;
        ini_.ReadString(section_, key, value);
        return value;
    }
    int Int(const std::string& key, int otherwise = 0) {
        int value = otherwise;
        ini_.ReadInt(section_, key, value);
        return value;
    }

private:
    CIniFile ini_;
    std::string section_;
    bool found_ = false;
};

} // namespace

struct DemoFolder::State {
    fs::path folder;
    std::string appname = "mark";
    std::map<std::string, std::vector<Answer>> answers; // by statement, in file name order

    std::mutex mutex;
    std::map<std::string, std::string> changedPasswords; // user id -> password
    std::set<std::string> checkedRooms;                  // "testh_kmh_room" saved as checked
    int sessions = 0;
    // Rooms of rooms.ini still to hand out, by list ("batch", "stashed"), in the file's order.
    std::map<std::string, std::vector<int>> handout;
    // The recognition check: subjects whose batch has been handed out, and the marks given since the
    // server started ("testh_kmh_ksh" -> check state code).
    std::set<std::string> batchesHandedOut;
    std::map<std::string, std::string> checkMarks;

    // The next room of a list: result 1 with the room, or 0 when it is used up. A stashed room
    // is answered as the server says that none is left: -101.
    Reply HandOut(const std::string& list) {
        std::lock_guard lock(mutex);
        std::vector<int>& rooms = handout[list];
        if (rooms.empty())
            return list == "stashed" ? MakeFailure(-101, "没有暂存的试室") : Reply().Int(1).Text("").Int(0);
        const int room = rooms.front();
        rooms.erase(rooms.begin());
        return Reply().Int(1).Text("").Int(room);
    }

    std::string Password(const std::string& userid, Record& user) {
        std::lock_guard lock(mutex);
        auto it = changedPasswords.find(userid);
        return it != changedPasswords.end() ? it->second : user.Text("password");
    }

    // The user id a ticket logs in, empty when no user has it.
    std::string UserOfTicket(const std::string& ticket) {
        if (ticket.empty())
            return {};
        for (const auto& file : SortedFiles(folder / "users")) {
            if (file.extension() != ".ini")
                continue;
            Record user(file.parent_path(), file.filename().string(), "User");
            if (user.Text("ticket") == ticket)
                return file.stem().string();
        }
        return {};
    }

    Reply Login(const Request& req) {
        auto in = req.fields();
        const std::string form = in->Text();
        std::string userid, password;
        bool byTicket = false;
        if (form == "password") {
            userid = in->Text();
            password = in->Text();
        } else if (form == "sso") {
            userid = UserOfTicket(in->Text());
            byTicket = true;
        } else {
            return MakeFailure(-1, "演示服务器只接受用户名密码和单点登录");
        }
        // The user id names a file of the folder: a text that is not a plain name finds nobody.
        if (!CUtils::IsSafePathComponent(userid))
            return MakeFailure(-1, byTicket ? "单点登录票据无效" : "用户名或密码错误");
        Record user(folder / "users", userid, "User");
        if (!user.Found() || (!byTicket && Password(userid, user) != password))
            return MakeFailure(-1, byTicket ? "单点登录票据无效" : "用户名或密码错误");

        LoginData d;
        {
            std::lock_guard lock(mutex);
            d.sessionId = "DEMO" + std::to_string(++sessions);
        }
        d.userid = userid;
        d.xm = user.Text("xm");
        d.lb = user.Int("lb", 1);
        d.testh = user.Int("testh");
        d.kmh = user.Text("kmh");
        d.scannerId = user.Text("scanner");
        d.rights = user.Text("rights");
        const std::string subjectName = std::to_string(d.testh) + "_" + d.kmh;
        Record subject(folder / "subjects", subjectName, "Subject");
        d.subjectTesth = d.testh;
        d.subjectKmh = d.kmh;
        d.subjectName = subject.Text("mc");
        d.dtkface = subject.Int("dtkface", 1);
        d.flag1 = subject.Text("loginflag", "0");
        d.flag2 = subject.Text("barcodeflag", "0");
        for (const auto& file : SortedFiles(folder / "files" / subjectName)) {
            std::ifstream bytes(file, std::ios::binary);
            d.files.emplace_back(file.filename().string(), HttpBytes(std::istreambuf_iterator<char>(bytes),
                                                                     std::istreambuf_iterator<char>()));
        }
        return MakeLoginReply(d);
    }

    // "/sgetteacherinfo": the homework context of teachers/<user id>.ini. [Teacher] holds sxh, xxh,
    // kmh, njh, bjh and tth of the teacher's question set, and the lists: subjects "kmh:name",
    // terms "id:name", grades "term:grade:name" and classes "term:grade:class", items separated
    // by ";".
    Reply TeacherInfo(const Request& req) {
        auto in = req.fields();
        const std::string userid = in->Text();
        if (!CUtils::IsSafePathComponent(userid))
            return MakeFailure(-1, "不是任课教师");
        Record teacher(folder / "teachers", userid, "Teacher");
        if (!teacher.Found())
            return MakeFailure(-1, "不是任课教师");
        peers::TeacherInfo info;
        info.questionSet.sxh = teacher.Int("sxh");
        info.questionSet.xxh = teacher.Int("xxh");
        info.questionSet.kmh = teacher.Text("kmh");
        info.questionSet.njh = teacher.Int("njh");
        info.questionSet.bjh = teacher.Int("bjh");
        info.questionSet.tth = teacher.Text("tth");
        const auto items = [&teacher](const std::string& key) {
            std::vector<std::vector<std::string>> out;
            std::stringstream list(teacher.Text(key));
            for (std::string item; std::getline(list, item, ';');) {
                std::vector<std::string> parts;
                std::stringstream fields(item);
                for (std::string part; std::getline(fields, part, ':');)
                    parts.push_back(part);
                out.push_back(parts);
            }
            return out;
        };
        const auto at = [](const std::vector<std::string>& parts, std::size_t i) {
            return i < parts.size() ? parts[i] : std::string();
        };
        for (const auto& p : items("subjects"))
            info.subjects.push_back({at(p, 0), at(p, 1), at(p, 1)});
        for (const auto& p : items("terms")) {
            XQ term;
            term.int1 = std::atoi(at(p, 0).c_str());
            term.text1 = at(p, 1);
            info.terms.push_back(term);
        }
        for (const auto& p : items("grades")) {
            NJ grade;
            grade.int1 = std::atoi(at(p, 0).c_str());
            grade.int3 = std::atoi(at(p, 1).c_str());
            grade.text1 = at(p, 2);
            info.grades.push_back(grade);
        }
        for (const auto& p : items("classes")) {
            BJ cls;
            cls.int1 = std::atoi(at(p, 0).c_str());
            cls.int3 = std::atoi(at(p, 1).c_str());
            cls.int4 = std::atoi(at(p, 2).c_str());
            info.classes.push_back(cls);
        }
        return MakeTeacherInfoReply(info);
    }

    Reply ChangePassword(const Request& req) {
        auto in = req.fields();
        const std::string userid = in->Text();
        const std::string oldPassword = in->Text();
        const std::string newPassword = in->Text();
        if (!CUtils::IsSafePathComponent(userid))
            return MakeFailure(-1, "用户不存在");
        Record user(folder / "users", userid, "User");
        if (!user.Found())
            return MakeFailure(-1, "用户不存在");
        if (Password(userid, user) != oldPassword)
            return MakeFailure(-1, "旧密码不正确");
        std::lock_guard lock(mutex);
        changedPasswords[userid] = newPassword;
        return Reply().Int(1).Text("密码修改成功");
    }

    Reply Centre(const Request& req) {
        auto in = req.fields();
        const int kind = in->Int();
        // The blank-sheet screen's start of an upload and the exam-site screen's error images
        // (registered in a batch, then sent one by one) are taken as stored.
        if (kind == 1 || kind == 3)
            return Reply().Int(1).Text("");
        if (kind == 21) {
            in->Int();
            in->Text();
            const int site = in->Int();
            return Reply().Int(1).Text("").Text(fmt::format("demo{}_{}", site, in->Text()));
        }
        if (kind == 4)
            return StoredPictures(*in);
        if (kind != 0)
            return MakeFailure(-1, "演示服务器只提供服务中心的查询和考生图片");
        Record centre(folder / "centres", std::to_string(in->Int()), "Centre");
        if (!centre.Found())
            return MakeFailure(-4, "未设置服务中心");
        Reply r;
        r.Int(1).Text("").Text(centre.Text("flag", "0"));
        for (int i = 1; i <= 5; ++i)
            r.Text(centre.Text("centre" + std::to_string(i)));
        return r;
    }

    // Kind 4: the page images of an examinee, files/pictures/<testh>_<kmh>_<ksh>/ in name order,
    // sent without names; none when the folder is not there.
    Reply StoredPictures(FieldReader& in) {
        const int testh = in.Int();
        const std::string kmh = in.Text();
        const std::string ksh = in.Text();
        const std::string name = std::to_string(testh) + "_" + kmh + "_" + ksh;
        if (!CUtils::IsSafePathComponent(name))
            return MakeFailure(-1, "考生号不正确");
        const std::vector<fs::path> pages = SortedFiles(folder / "files" / "pictures" / name);
        Reply r;
        r.Int(1).Text("").Int(static_cast<int>(pages.size()));
        for (const auto& page : pages) {
            std::ifstream bytes(page, std::ios::binary);
            r.File(HttpBytes(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>()));
        }
        return r;
    }

    // The next room of checks/<testh>_<kmh>.ini not yet saved as checked; room 0 when none is left.
    Reply CheckRoom(const Request& req) {
        auto in = req.fields();
        in->Text(); // user id: every user of the subject checks the same rooms
        const int testh = in->Int();
        const std::string subject = std::to_string(testh) + "_" + in->Text();
        if (!CUtils::IsSafePathComponent(subject))
            return MakeRoomReply(0);
        Record check(folder / "checks", subject, "Check");
        std::lock_guard lock(mutex);
        for (const std::string& item : CUtils::SplitItems(check.Text("rooms"), ',')) {
            const int room = CUtils::ToInt(item);
            if (room > 0 && checkedRooms.count(subject + "_" + std::to_string(room)) == 0)
                return MakeRoomReply(room);
        }
        return MakeRoomReply(0);
    }

    Reply SaveCheckedRoom(const Request& req) {
        auto in = req.fields();
        const int testh = in->Int();
        const std::string subject = std::to_string(testh) + "_" + in->Text();
        const int room = in->Int();
        std::lock_guard lock(mutex);
        checkedRooms.insert(subject + "_" + std::to_string(room));
        return Reply().Int(1).Text("");
    }

    // "/scheckomr": the examinees of checks/<testh>_<kmh>_batch.txt ("row: " lines of the eleven texts in
    // wire order) are every query's answer and the one batch "getcheck" hands out; their stored
    // result texts are the lines "<ksh>\t<text>" of checks/<testh>_<kmh>_results.txt. Marks and
    // corrections are kept in memory only, as the rows' check states.
    Reply CheckService(const Request& req) {
        auto in = req.fields();
        const std::string action = in->Text();
        if (action == "getcheck" || action == "checkomr" || action == "updateomr")
            in->Text(); // user id: every checker sees the same examinees
        const int testh = in->Int();
        const std::string subject = std::to_string(testh) + "_" + in->Text();
        if (!CUtils::IsSafePathComponent(subject))
            return MakeFailure(-1, "科目不存在");
        std::vector<std::vector<std::string>> rows = CheckRows(subject);
        std::lock_guard lock(mutex);
        for (auto& row : rows)
            if (auto mark = checkMarks.find(subject + "_" + row[10]); mark != checkMarks.end())
                row[5] = mark->second;
        if (action == "queryks")
            return CheckRowsReply(rows, nullptr);
        if (action == "getcheck") {
            if (!batchesHandedOut.insert(subject).second)
                rows.clear();
            const auto texts = CheckTexts(subject);
            return CheckRowsReply(rows, &texts);
        }
        if (action == "checkomr" || action == "updateomr") {
            const std::string ksh = in->Text();
            const std::string state = action == "updateomr" ? "19" : in->Text() == "1" ? "11" : "12";
            checkMarks[subject + "_" + ksh] = state;
            return action == "checkomr" ? Reply().Int(1).Text("").Int(1)
                                        : Reply().Int(1).Text("").Text("1").Text("0");
        }
        if (action == "checktj") {
            std::map<std::string, int> states;
            for (const auto& row : rows)
                ++states[row[5]];
            const int all = static_cast<int>(rows.size());
            return Reply()
                .Int(1)
                .Text("")
                .Int(1)
                .Int(all)
                .Int(all)
                .Int(all - states["9"] - states["11"] - states["12"] - states["19"])
                .Int(states["9"])
                .Int(states["11"])
                .Int(states["12"])
                .Int(states["19"]);
        }
        return MakeFailure(-1, "不支持的操作:" + action);
    }

    std::vector<std::vector<std::string>> CheckRows(const std::string& subject) const {
        std::vector<std::vector<std::string>> rows;
        std::ifstream in(folder / "checks" / (subject + "_batch.txt"), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("row: ", 0) == 0)
                if (auto cells = SplitTabs(line.substr(5)); cells.size() == 11)
                    rows.push_back(std::move(cells));
        }
        return rows;
    }

    std::map<std::string, std::string> CheckTexts(const std::string& subject) const {
        std::map<std::string, std::string> texts;
        std::ifstream in(folder / "checks" / (subject + "_results.txt"), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (const auto tab = line.find('\t'); tab != std::string::npos)
                texts.emplace(line.substr(0, tab), line.substr(tab + 1));
        }
        return texts;
    }

    // texts: the twelfth text of each row ("getcheck"), none for a query.
    static Reply CheckRowsReply(const std::vector<std::vector<std::string>>& rows,
                                const std::map<std::string, std::string>* texts) {
        Reply r;
        r.Int(1).Text("").Int(static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            for (const std::string& cell : row)
                r.Text(cell);
            if (texts != nullptr)
                r.Text(texts->count(row[10]) ? texts->at(row[10]) : "");
        }
        return r;
    }

    // The stored result text of one examinee ("/squery"), from the same results file.
    QueryRows StoredResult(const Statement& s) const {
        if (s.values.size() != 3)
            return {};
        const std::string subject = s.values[0] + "_" + s.values[1];
        if (!CUtils::IsSafePathComponent(subject))
            return {};
        const auto texts = CheckTexts(subject);
        auto it = texts.find(s.values[2]);
        return it == texts.end() ? QueryRows{} : QueryRows{{it->second}};
    }

    QueryRows Rows(const Statement& s) const {
        auto it = answers.find(s.sql);
        if (it == answers.end())
            return {};
        const Answer* fallback = nullptr;
        for (const auto& a : it->second) {
            if (a.when && *a.when == s.values)
                return a.rows;
            if (!a.when && fallback == nullptr)
                fallback = &a;
        }
        return fallback != nullptr ? fallback->rows : QueryRows{};
    }
};

namespace {

bool ReadAnswer(const fs::path& file, std::string& sql, Answer& answer, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        if (line.rfind("sql: ", 0) == 0) {
            sql = line.substr(5);
        } else if (line.rfind("when: ", 0) == 0) {
            answer.when = SplitTabs(line.substr(6));
        } else if (line.rfind("row: ", 0) == 0) {
            answer.rows.push_back(SplitTabs(line.substr(5)));
            if (answer.rows.back().size() != answer.rows.front().size()) {
                error = where + "a row with another number of cells than the first";
                return false;
            }
        } else if (!line.empty()) {
            error = where + "a line that is not \"sql: \", \"when: \" or \"row: \"";
            return false;
        }
    }
    if (!IsKnownStatement(sql)) {
        error = file.string() + ": the double does not know the statement \"" + sql + "\"";
        return false;
    }
    return true;
}

} // namespace

DemoFolder::DemoFolder() : state_(std::make_shared<State>()) {}
DemoFolder::~DemoFolder() = default;

bool DemoFolder::Load(const fs::path& folder, std::string& error) {
    auto state = std::make_shared<State>();
    state->folder = folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder.string() + ": not a folder";
        return false;
    }
    Record server(folder, "server", "Server");
    state->appname = server.Text("appname", "mark");
    Record rooms(folder, "rooms", "Rooms");
    for (const char* list : {"batch", "stashed"}) {
        std::stringstream text(rooms.Text(list));
        for (std::string room; std::getline(text, room, ',');)
            if (const int n = std::atoi(room.c_str()); n > 0)
                state->handout[list].push_back(n);
    }
    for (const auto& file : SortedFiles(folder / "queries")) {
        if (file.extension() != ".txt")
            continue;
        std::string sql;
        Answer answer;
        if (!ReadAnswer(file, sql, answer, error))
            return false;
        state->answers[sql].push_back(std::move(answer));
    }
    state_ = std::move(state);
    return true;
}

bool DemoFolder::InstallCopy(const fs::path& from, const fs::path& to, MarkingServer& server,
                             std::string& error) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) {
        error = from.string() + " -> " + to.string() + ": " + ec.message();
        return false;
    }
    DemoFolder folder;
    if (!folder.Load(to, error))
        return false;
    folder.Install(server);
    return true;
}

const std::string& DemoFolder::appname() const {
    return state_->appname;
}

void DemoFolder::Install(MarkingServer& server) const {
    auto state = state_;
    // A body cut short is answered as the real server answers a bad request: a failure with a text.
    auto guarded = [state](Reply (State::*answer)(const Request&)) {
        return [state, answer](const Request& req) {
            try {
                return ((*state).*answer)(req);
            } catch (const TruncatedRequest&) {
                return MakeFailure(-9, "请求不完整");
            }
        };
    };
    server.Script("/slogin", guarded(&State::Login));
    server.Script("/schangepwd", guarded(&State::ChangePassword));
    server.Script("/syxxcenter", guarded(&State::Centre));
    server.Script("/slogout", Reply().Int(1).Text(""));
    server.Script("/sgetcheckss", guarded(&State::CheckRoom));
    server.Script("/ssavecheckss", guarded(&State::SaveCheckedRoom));
    // The room work of the exam-room screen: rooms handed out and every save taken as stored.
    server.Script("/sbatchgetss", [state](const Request&) { return state->HandOut("batch"); });
    server.Script("/sgettmpscanss", [state](const Request&) { return state->HandOut("stashed"); });
    for (const char* servlet : {"/scansave", "/TmpScanSave", "/batchScanSS", "/sbatchfinish",
                                "/sbatchunlockss", "/sresettmpscanss"})
        server.Script(servlet, Reply().Int(1).Text("保存成功"));
    // An exam-site save (marked "kcscansave") is answered with the site flag after the text.
    server.Script("/rescansave", [](const Request& req) {
        const std::string_view marker = "kcscansave";
        const bool site =
            std::search(req.body.begin(), req.body.end(), marker.begin(), marker.end()) != req.body.end();
        Reply r;
        r.Int(1).Text("保存成功");
        if (site)
            r.Int(1);
        return r;
    });
    // An examinee's images, from the exam-site upload thread or sent directly, are taken as
    // stored; nothing is kept.
    server.Script("/suploadksdtk", Reply().Int(1).Text("上传成功"));
    // Uploaded files (a template from the template maker's upload screen, the settings screen's
    // files) are taken as stored; nothing is kept.
    server.Script("/supload", Reply().Int(1));
    // The homework screen's save and its upload thread's card images, taken as stored.
    server.Script("/savezy", Reply().Int(1).Text("保存成功"));
    server.Script("/uploadzyk", Reply().Int(1).Text("上传成功"));
    // The recognition check screen and the batch recognition panel.
    server.Script("/scheckomr", guarded(&State::CheckService));
    server.Script("/scansaveksomr", Reply().Int(1).Text("保存成功"));
    // The homework screen's teacher context.
    server.Script("/sgetteacherinfo", guarded(&State::TeacherInfo));
    for (const auto& [sql, list] : state->answers)
        server.AnswerQuery(sql, [state](const Statement& s) { return state->Rows(s); });
    server.AnswerQuery(kStoredResultStatement,
                       [state](const Statement& s) { return state->StoredResult(s); });
}

} // namespace peers
