/*
 * Reads and writes the scanning data of a test straight in the database through the ADO-style
 * wrappers. Each public method opens a connection of its own: the readers run their body through
 * Run, the three savers through InTransaction, which adds commit and rollback. Inside a body, a
 * refused database step throws DatabaseStepFailed, which the runner turns into an error text and a
 * code, while an expected miss such as an unknown user sets its own text and returns -1. 1 means
 * success throughout, and callers must go by that code. List results are appended to the caller's
 * containers, which are not cleared first.
 */
#include "data/LCClient.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/CAdoCommand.h"
#include "data/CAdoConnection.h"
#include "data/CAdoRecordSet.h"
#include "platform/odbc/Field.h"
#include "platform/odbc/Parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using odbc::Variant;

namespace {

constexpr const char* kOpenFailed = "连接没有打开!";

// A step of an operation that the database refused; ends the operation as a database error.
struct DatabaseStepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Puts the driver's text on a second line under the step, or gives the step alone when the driver
// has none, so that no message ends in an empty line.
std::string StepText(const std::string& step, const std::string& driverText) {
    return driverText.empty() ? step : step + "\n" + driverText;
}

// Binds values to the question marks in order, so their order must follow the statement. A refusal
// throws, which lets the bodies below go on without checking a result.
void Query(CAdoRecordSet& rs, const char* statement, const std::vector<Variant>& values, const char* step) {
    if (!rs.OpenRecordset(statement, values))
        throw DatabaseStepFailed(StepText(step, rs.GetLastError()));
}

// Throws on a refused move, so that a list broken off half way is never reported as a complete
// one.
void Next(CAdoRecordSet& rs, const char* step) {
    if (!rs.MoveNext())
        throw DatabaseStepFailed(StepText(step, rs.GetLastError()));
}

// One connection and record set for one operation: connected, checked, and closed when it ends.
class DbSession {
public:
    // 1, or the failure code with its text in error.
    int Connect(std::string& error) {
        // The failure code and text of ConnectDatabase go to the caller unchanged; -12 below is
        // kept for a connection that reported success but is not open.
        int r = CUtils::ConnectDatabase(error, conn);
        if (r != 1)
            return r;
        if (!conn.IsOpen()) {
            error = kOpenFailed;
            return -12;
        }
        // The record set is given the address of conn, so a connected session has to stay where it
        // is in memory.
        rs.SetConnection(&conn);
        rs.SetCursorLocation(3);
        return 1;
    }
    // Runs after a failed Connect too, since Run and InTransaction create the session before
    // connecting. The record set is closed ahead of the connection it reads from.
    ~DbSession() {
        rs.Close();
        conn.Close();
        rs.Release();
        conn.Release();
    }

    CAdoConnection conn;
    // Declared after conn and therefore destroyed before it, as it was given a pointer to conn.
    CAdoRecordSet rs;
};

// Runs body on a fresh session; a database error becomes "发生异常:\n..." and failureCode.
template <typename Body> int Run(std::string& error, Body&& body, int failureCode = -20) {
    // Lives outside the try block, so the connection is still there while the error text is built
    // and closes only on return.
    DbSession db;
    int r = db.Connect(error);
    if (r != 1)
        return r;
    try {
        // The body's own code passes through as it is; failureCode stands only for a thrown error.
        // With the default, such an error gives -20, the same code as a failed connection.
        return body(db);
    } catch (const std::exception& e) {
        error = fmt::format("发生异常:\n{}", e.what());
        return failureCode;
    }
}

std::string Text(CAdoRecordSet& rs, const char* column) {
    // Starts empty, so a column from which GetCollect stores nothing reads as an empty text; Int
    // does the same with 0.
    std::string s;
    rs.GetCollect(column, s);
    return s;
}

int Int(CAdoRecordSet& rs, const char* column) {
    int v = 0;
    rs.GetCollect(column, v);
    return v;
}

// Equal lengths and equal bytes, in a time that does not depend on where the texts differ.
bool SameSecret(const std::string& a, const std::string& b) {
    // The loop runs over the longer text and reads 0 past the end of the shorter one, collecting
    // differences without an early exit.
    const std::size_t n = std::max(a.size(), b.size());
    // Differing lengths must count by themselves: "a" against "a" followed by a zero byte would
    // otherwise match, because the padding is also 0.
    unsigned diff = a.size() != b.size() ? 1u : 0u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

void Wipe(std::string& secret) {
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as a store
    // nobody reads. It has to come before clear, which sets the size the loop depends on to 0.
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

constexpr const char* kClipsSql =
    "select dth, kno, pageno, x1, y1, x2, y2 from tkmzgcqk where testh = ? and kmh = ? order by pageno, kno";
// Without an order by, the database is free to give the subjects in any order.
constexpr const char* kSubjectsSql = "select kmh, mc, dtkface from tkm where testh = ?";
// Left open at the end of its where clause: GetRoomExaminees adds an order, FindExaminee one more
// condition. Added placeholders come after testh, kmh and ssh.
constexpr const char* kExamineeColumns =
    "select zwh, ksh, xm, abcard from TKssj where testh = ? and kmh = ? and ssh = ?";

// Adds the subject's clips by page and then by kno. testh and kmh are taken from the arguments, as
// the statement does not select them. If a later row fails, the clips already read stay in the
// vector.
void ReadClips(CAdoRecordSet& rs, int testh, const std::string& kmh, std::vector<CClips>& clips) {
    Query(rs, kClipsSql, {testh, kmh}, "读取切块定义失败");
    while (!rs.IsEOF()) {
        CClips c;
        c.testh = testh;
        c.kmh = kmh;
        c.dth = Text(rs, "dth");
        c.kno = Int(rs, "kno");
        c.pageno = Int(rs, "pageno");
        c.x1 = Int(rs, "x1");
        c.y1 = Int(rs, "y1");
        c.x2 = Int(rs, "x2");
        c.y2 = Int(rs, "y2");
        clips.push_back(std::move(c));
        Next(rs, "读取切块定义失败");
    }
}

void ReadSubjects(CAdoRecordSet& rs, int testh, std::vector<Km>& subjects) {
    Query(rs, kSubjectsSql, {testh}, "读取科目失败");
    while (!rs.IsEOF()) {
        Km k;
        k.testh = testh;
        k.kmh = Text(rs, "kmh");
        k.mc = Text(rs, "mc");
        k.dtkface = Int(rs, "dtkface");
        subjects.push_back(std::move(k));
        Next(rs, "读取科目失败");
    }
}

// Expects the columns of kExamineeColumns on the current row and fills just these four members.
// The column abcard goes to ab, the member that the save methods pass on as vabcard.
void ReadExaminee(CAdoRecordSet& rs, KS& ks) {
    ks.zwh = Int(rs, "zwh");
    rs.GetCollect("ksh", ks.ksh);
    rs.GetCollect("xm", ks.xm);
    rs.GetCollect("abcard", ks.ab);
}

} // namespace

// Checks the password, then loads the user, the subject, the template files and the forms. An
// unknown user, a wrong password or a missing subject gives -1. A later step can fail after user,
// km and files have been filled, so the outputs count only when the result is 1.
int LCClient::Login(const std::string& userid, const std::string& password, std::string& error, CUser& user,
                    Km& km, std::vector<Sosfile>& files, OMRFormMap& forms) {
    return Run(error, [&](DbSession& db) {
        CAdoRecordSet& rs = db.rs;
        Query(rs, "select testh, kmh, lb, xm, pwd from TScanUser where userid = ?", {userid}, "读取用户失败");
        if (rs.IsEOF()) {
            error = "用户不存在!请重新输入";
            return -1;
        }
        std::string stored = Text(rs, "pwd");
        const bool same = SameSecret(password, stored);
        // Wiped before the result is looked at, so that the stored password is cleared on both
        // paths.
        Wipe(stored);
        if (!same) {
            error = "密码不正确,请重新输入密码!";
            return -1;
        }
        // Nothing is written to user until the password has matched.
        user.userid = userid;
        user.pwd.clear(); // the password is not kept in the session
        user.xm = Text(rs, "xm");
        user.lb = Int(rs, "lb");
        user.km.testh = Int(rs, "testh");
        user.km.kmh = Text(rs, "kmh");
        // The record set is closed here because the subject query below opens it again.
        rs.Close();

        km.testh = user.km.testh;
        km.kmh = user.km.kmh;
        Query(rs, "select mc, dtkface from Tkm where testh = ? and kmh = ?", {km.testh, km.kmh},
              "读取科目失败");
        if (rs.IsEOF()) {
            error = "科目号不存在,请确认扫描用户是否正确!\n科目号为:" + km.kmh;
            return -1;
        }
        km.mc = Text(rs, "mc");
        km.dtkface = Int(rs, "dtkface");
        rs.Close();

        // Both calls open a session of their own while this one is still connected, so a login
        // holds two connections at a time. The forms are read only if the files succeeded, and the
        // text set by the failing call is kept.
        int r = GetTemplateFiles(error, km.testh, km.kmh, files);
        if (r == 1)
            r = GetOmrForms(error, km.testh, km.kmh, forms);
        return r;
    });
}

// Appends the subject's template files with their contents. Unlike the other readers it passes -1
// as the failure code, so a database error while reading gives -1 as well; only a failed
// connection keeps its own code.
int LCClient::GetTemplateFiles(std::string& error, int testh, const std::string& kmh,
                               std::vector<Sosfile>& files) {
    return Run(
        error,
        [&](DbSession& db) {
            CAdoRecordSet& rs = db.rs;
            Query(rs, "select fn, nr from TSosfiles where testh = ? and kmh = ?", {testh, kmh},
                  "读取模板文件失败");
            // Having no files is an error only while usefdlfile is not 0. With 0 the loop is
            // skipped and the result is 1 with files unchanged.
            if (rs.IsEOF() && CParam::usefdlfile.get() != 0) {
                error = kmh + " 科目的模板文件为空!请与管理员联系!";
                return -1;
            }
            while (!rs.IsEOF()) {
                Sosfile f;
                rs.GetCollect("fn", f.fn);
                odbc::Field* nr = rs.GetField("nr");
                const long n = nr ? nr->ActualSize() : 0;
                // GetChunk is handed a bare pointer without a length, so the buffer must have its
                // full size beforehand. A null value is not fetched, and a missing field leaves
                // the content empty.
                f.content.resize(static_cast<std::size_t>(n));
                if (nr && !nr->Value().IsNull() && !rs.GetChunk("nr", f.content.data()))
                    throw DatabaseStepFailed("读取模板文件内容失败: " + f.fn);
                files.push_back(std::move(f));
                Next(rs, "读取模板文件失败");
            }
            return 1;
        },
        -1);
}

// Appends the form fields of a subject, keyed by formname, so one key holds all fields of its
// form. A subject without forms is no error: the result is 1 and the map stays as it was.
int LCClient::GetOmrForms(std::string& error, int testh, const std::string& kmh, OMRFormMap& forms) {
    return Run(error, [&](DbSession& db) {
        CAdoRecordSet& rs = db.rs;
        Query(
            rs,
            "select kmh, formname, fieldname, x0, y0, x1, y1, ty, exclude, readorder, markshape, marktype, "
            "markhold, unmarkhold, confidence, unmarkvalue, rc, cc, valuestr, image_x, image_y, image_width, "
            "image_height from TOMRForm where testh = ? and kmh = ? order by formname",
            {testh, kmh}, "读取识别字段定义失败");
        while (!rs.IsEOF()) {
            OMRForm f;
            f.testh = testh;
            rs.GetCollect("kmh", f.kmh);
            rs.GetCollect("formname", f.formname);
            rs.GetCollect("fieldname", f.fieldname);
            f.x0 = Int(rs, "x0");
            f.y0 = Int(rs, "y0");
            f.x1 = Int(rs, "x1");
            f.y1 = Int(rs, "y1");
            f.ty = Int(rs, "ty");
            f.exclude = Int(rs, "exclude");
            f.readorder = Int(rs, "readorder");
            f.markshape = Int(rs, "markshape");
            f.marktype = Int(rs, "marktype");
            f.markhold = Int(rs, "markhold");
            f.unmarkhold = Int(rs, "unmarkhold");
            f.confidence = Int(rs, "confidence");
            rs.GetCollect("unmarkvalue", f.unmarkvalue);
            f.rc = Int(rs, "rc");
            f.cc = Int(rs, "cc");
            rs.GetCollect("valuestr", f.valuestr);
            f.image_x = Int(rs, "image_x");
            f.image_y = Int(rs, "image_y");
            f.image_width = Int(rs, "image_width");
            f.image_height = Int(rs, "image_height");
            // A multimap keeps equal keys in insertion order: rows of one form stay as read.
            forms.emplace(f.formname, f);
            Next(rs, "读取识别字段定义失败");
        }
        return 1;
    });
}

int LCClient::GetClipBlocks(std::string& error, int testh, const std::string& kmh,
                            std::vector<CClips>& clips) {
    return Run(error, [&](DbSession& db) {
        ReadClips(db.rs, testh, kmh, clips);
        return 1;
    });
}

int LCClient::GetSubjects(std::string& error, int testh, std::vector<Km>& subjects) {
    return Run(error, [&](DbSession& db) {
        ReadSubjects(db.rs, testh, subjects);
        return 1;
    });
}

// Reads both lists over one connection. The clips belong to the one subject, the subjects to the
// whole test; if the second read fails, clips is already filled.
int LCClient::GetSubjectClipBlocks(std::string& error, int testh, const std::string& kmh,
                                   std::vector<CClips>& clips, std::vector<Km>& subjects) {
    return Run(error, [&](DbSession& db) {
        ReadClips(db.rs, testh, kmh, clips);
        ReadSubjects(db.rs, testh, subjects);
        return 1;
    });
}

// The result 1 says that the room was found, not that it is scanned; the answer is in isscaned,
// which keeps its old value on any other result.
int LCClient::IsRoomScanned(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                            int& isscaned) {
    return Run(error, [&](DbSession& db) {
        Query(db.rs, "select isscaned from tsssm where testh = ? and kmh = ? and ssh = ?", {testh, kmh, ssh},
              "读取试室失败");
        if (db.rs.IsEOF()) {
            error = "试室" + ssh + " 不存在!";
            return -1;
        }
        isscaned = Int(db.rs, "isscaned");
        return 1;
    });
}

// Appends the examinees of the room in seat order. An empty or unknown room gives 1 with nothing
// added.
int LCClient::GetRoomExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                               std::vector<KS>& examinees) {
    return Run(error, [&](DbSession& db) {
        Query(db.rs, fmt::format("{} order by zwh", kExamineeColumns).c_str(), {testh, kmh, ssh},
              "读取考生失败");
        while (!db.rs.IsEOF()) {
            KS ks;
            ReadExaminee(db.rs, ks);
            examinees.push_back(std::move(ks));
            Next(db.rs, "读取考生失败");
        }
        return 1;
    });
}

// Looks up one examinee of a room by seat number or by ksh. Run connects before the keys are
// checked, so a failed connection is reported ahead of two empty keys.
int LCClient::FindExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                           const std::string& ksh, const std::string& zwh, KS& examinee) {
    return Run(error, [&](DbSession& db) {
        if (zwh.empty() && ksh.empty()) {
            error = "考生号和座位号都为空!";
            return -1;
        }
        // The seat wins when both are given: with zwh "12" and ksh "0012" the condition is zwh =
        // 12 and ksh is not compared. Only the fixed column name is formatted into the statement;
        // the value is bound.
        const bool bySeat = !zwh.empty();
        const std::string sql = fmt::format("{} and {} = ?", kExamineeColumns, bySeat ? "zwh" : "ksh");
        Query(db.rs, sql.c_str(), {testh, kmh, ssh, bySeat ? zwh : ksh}, "查找考生失败");
        if (db.rs.IsEOF()) {
            error = "考生资料 " + kmh + " " + ssh + " " + (ksh.empty() ? zwh : ksh);
            return -1;
        }
        ReadExaminee(db.rs, examinee);
        return 1;
    });
}

// Reads back what SaveTempScanData stored for the room, ordered by ksh. A room with nothing stored
// gives 1 and no rows.
int LCClient::GetTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                              std::vector<KS>& examinees) {
    return Run(error, [&](DbSession& db) {
        Query(db.rs,
              "select zwh, ksh, xm, ab, kgstr, qkflag, scanstatus, scanschedule, kgstr1248, msg, bh "
              "from TTmpScanData where testh = ? and kmh = ? and ssh = ? order by ksh",
              {testh, kmh, ssh}, "读取暂存数据失败");
        while (!db.rs.IsEOF()) {
            KS ks;
            ks.zwh = Int(db.rs, "zwh");
            ks.bh = Int(db.rs, "bh");
            // The first entry is spelled as a pair to give the list its element type. The pointers
            // refer to this ks, so the loop must finish before ks is moved into the vector.
            for (auto [column, field] : {std::pair{"ksh", &ks.ksh},
                                         {"xm", &ks.xm},
                                         {"ab", &ks.ab},
                                         {"kgstr", &ks.kgstr},
                                         {"qkflag", &ks.qkflag},
                                         {"scanstatus", &ks.scanstatus},
                                         {"scanschedule", &ks.scanschedule},
                                         {"kgstr1248", &ks.kgstr1248},
                                         {"msg", &ks.msg}})
                db.rs.GetCollect(column, *field);
            examinees.push_back(std::move(ks));
            Next(db.rs, "读取暂存数据失败");
        }
        return 1;
    });
}

namespace {

// One parameter of a stored procedure. The place in its table, counted from 0, is the index that
// the savers use with Item, so inserting or moving an entry means changing those numbers too.
struct ProcParam {
    const char* name;
    long type;
    long direction;
    long size;
};

constexpr long kText = odbc::adVarChar;
constexpr long kInt = odbc::adInteger;
constexpr long kIn = odbc::adParamInput;
constexpr long kOut = odbc::adParamOutput;

// By position, 0 to 5 and 12 to 15 hold for the whole batch, 6 to 11 change with each examinee,
// and 16 is the answer, which CallPerRow finds by the name vret.
constexpr ProcParam kScanParams[] = {
    {"vctrlstr", kText, kIn, 24}, {"vopr", kText, kIn, 12},   {"vmgr", kText, kIn, 12},
    {"vtesth", kInt, kIn, 8},     {"vkmh", kText, kIn, 2},    {"vbh", kInt, kIn, 8},
    {"vksh", kText, kIn, 12},     {"vzwh", kInt, kIn, 4},     {"vkganswer", kText, kIn, 256},
    {"vqkflag", kInt, kIn, 2},    {"vabcard", kText, kIn, 2}, {"vsmnote", kText, kIn, 48},
    {"vcnt", kInt, kIn, 2},       {"vcnt0", kInt, kIn, 2},    {"vupdate", kInt, kIn, 2},
    {"vcommit_b", kInt, kIn, 2},  {"vret", kInt, kOut, 4},
};

constexpr ProcParam kRescanParams[] = {
    {"vctrlstr", kText, kIn, 24}, {"vopr", kText, kIn, 12},    {"vmgr", kText, kIn, 12},
    {"vtesth", kInt, kIn, 8},     {"vkmh", kText, kIn, 2},     {"vbh", kInt, kIn, 8},
    {"vksh", kText, kIn, 12},     {"vzwh", kInt, kIn, 4},      {"vkganswer", kText, kIn, 256},
    {"vabcard", kText, kIn, 2},   {"vsmnote", kText, kIn, 56}, {"vret", kInt, kOut, 4},
};

// Binds the command to the connection and creates its parameters in table order. fixedValues fills
// them from the front and the rest start without a value: SaveScanBatch gives 16 values for 17
// parameters, leaving vret, and SaveRescan gives 6 for 12.
template <std::size_t N>
void Prepare(CAdoCommand& cmd, CAdoConnection& conn, const char* procedure, const ProcParam (&params)[N],
             const std::vector<std::string>& fixedValues) {
    if (!cmd.SetConnection(conn) || !cmd.SetCommandText(procedure))
        throw DatabaseStepFailed(StepText("设置存储过程失败", cmd.GetLastError()));
    for (std::size_t i = 0; i < N; ++i) {
        Variant value = i < fixedValues.size() ? Variant(fixedValues[i]) : Variant();
        CAdoParameterPtr p =
            cmd.CreateParameter(params[i].name, params[i].type, params[i].direction, params[i].size, value);
        if (!p)
            throw DatabaseStepFailed(std::string("创建参数失败: ") + params[i].name);
        cmd.Append(p);
    }
    // A parameter missing here would shift the positions that the fill functions write to, so the
    // count is checked before the first call.
    if (!cmd.GetParameters() || cmd.GetParameters()->Count() != static_cast<long>(N))
        throw DatabaseStepFailed("添加参数失败");
}

// Calls the procedure once per row; per row, fill sets the row's parameters. 1 when every row
// answered 1, else -20 with the failing row counted from 1. The caller rolls back on anything but 1.
template <typename Fill>
int CallPerRow(std::string& error, CAdoCommand& cmd, const std::vector<KS>& rows, Fill&& fill) {
    odbc::Parameters& params = *cmd.GetParameters();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // One command serves all rows, so whatever fill does not set keeps its value from the row
        // before.
        fill(params, rows[i]);
        if (!cmd.Execute(4))
            throw DatabaseStepFailed(
                StepText(fmt::format("第{}行存储过程调用失败", i + 1), cmd.GetLastError()));
        const long ret = VariantToLong(params.Item("vret").Value());
        // The call itself worked but the procedure refused the row. Returning -20 stops at this
        // row, and InTransaction then undoes the rows before it. With no rows at all the loop is
        // skipped and the result is 1.
        if (ret != 1) {
            error = fmt::format("第{}行数据保存失败!\n返回代码是:{}", i + 1, ret);
            return -20;
        }
    }
    return 1;
}

// Runs body inside one transaction of a fresh connection: committed when body returns 1, rolled
// back on any other result and on any error.
template <typename Body> int InTransaction(std::string& error, Body&& body) {
    DbSession db;
    int r = db.Connect(error);
    if (r != 1)
        return r;
    // True while a begun transaction still has to be ended by a rollback.
    bool open = false;
    try {
        if (db.conn.BeginTrans() < 0)
            throw DatabaseStepFailed("开始事务失败");
        open = true;
        // The commands are local to body, so they are gone before the commit or rollback.
        r = body(db.conn);
        if (r == 1) {
            // Cleared before the commit is tried: a failed commit throws and gives -20, but is not
            // followed by a rollback.
            open = false;
            if (!db.conn.CommitTrans())
                throw DatabaseStepFailed("提交事务失败");
        }
    } catch (const std::exception& e) {
        error = fmt::format("发生异常:\n{}", e.what());
        r = -20;
    }
    if (open)
        db.conn.RollbackTrans();
    return r;
}

} // namespace

// Saves a scanned room in one transaction, one procedure call per examinee, so either all rows are
// kept or none.
int LCClient::SaveScanBatch(std::string& error, CUser user, int presentCount, const std::string& roomNo,
                            std::vector<KS> examinees) {
    return InTransaction(error, [&](CAdoConnection& conn) {
        CAdoCommand cmd;
        // User kinds 2 and 4 send vupdate as 1, the others as 0.
        const std::string update = user.lb == 2 || user.lb == 4 ? "1" : "0";
        // The values follow kScanParams. The six empty texts hold positions 6 to 11 until the rows
        // set them. For 30 examinees of whom presentCount says 28, vcnt is "28" and vcnt0 is "30".
        Prepare(cmd, conn, "qy.f_scan_ks_of_b", kScanParams,
                {CParam::ctrlstr.get(), user.userid, user.userid, std::to_string(user.km.testh), user.km.kmh,
                 roomNo, "", "", "", "", "", "", std::to_string(presentCount),
                 std::to_string(examinees.size()), update, "0"});
        return CallPerRow(error, cmd, examinees, [](odbc::Parameters& p, const KS& ks) {
            p.Item(6L).SetValue(ks.ksh);
            p.Item(7L).SetValue(std::to_string(ks.zwh));
            p.Item(8L).SetValue(ks.kgstr1248);
            p.Item(9L).SetValue(ks.qkflag);
            p.Item(10L).SetValue(ks.ab);
            p.Item(11L).SetValue(ks.msg);
        });
    });
}

// Saves rescanned examinees, again all or none. Here bh, at position 5, is set from each row,
// whereas SaveScanBatch sends one value for the whole batch. This table has no vqkflag, so ab and
// msg sit one position lower, at 9 and 10.
int LCClient::SaveRescan(std::string& error, CUser user, const std::string& roomNo,
                         std::vector<KS> examinees) {
    return InTransaction(error, [&](CAdoConnection& conn) {
        CAdoCommand cmd;
        Prepare(cmd, conn, "qy.f_rescan_one_ks", kRescanParams,
                {CParam::ctrlstr.get(), user.userid, user.userid, std::to_string(user.km.testh), user.km.kmh,
                 roomNo});
        return CallPerRow(error, cmd, examinees, [](odbc::Parameters& p, const KS& ks) {
            p.Item(5L).SetValue(std::to_string(ks.bh));
            p.Item(6L).SetValue(ks.ksh);
            p.Item(7L).SetValue(std::to_string(ks.zwh));
            p.Item(8L).SetValue(ks.kgstr1248);
            p.Item(9L).SetValue(ks.ab);
            p.Item(10L).SetValue(ks.msg);
        });
    });
}

// Replaces the stored rows of a room: the old ones are deleted and the new ones inserted in one
// transaction, so a failure at any row leaves the old data in place. An empty list just clears the
// room.
int LCClient::SaveTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                               std::vector<KS> examinees) {
    int r = InTransaction(error, [&](CAdoConnection& conn) {
        CAdoCommand del;
        del.SetConnection(conn);
        del.SetCommandText("delete from TTmpScanData where testh = ? and kmh = ? and ssh = ?");
        del.Append(del.CreateParameter("testh", kInt, kIn, 8, testh));
        del.Append(del.CreateParameter("kmh", kText, kIn, 2, kmh));
        del.Append(del.CreateParameter("ssh", kText, kIn, 8, ssh));
        if (!del.Execute(1))
            throw DatabaseStepFailed(StepText("删除暂存数据失败", del.GetLastError()));

        CAdoCommand ins;
        ins.SetConnection(conn);
        ins.SetCommandText(
            "insert into TTmpScanData (testh, kmh, ssh, zwh, ksh, xm, ab, kgstr, qkflag, scanstatus, "
            "scanschedule, kgstr1248, msg, bh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Must keep the order of the column list in the insert, because the question marks are
        // bound by position.
        const std::pair<const char*, long> columns[] = {
            {"testh", kInt},   {"kmh", kText},        {"ssh", kText},          {"zwh", kInt},
            {"ksh", kText},    {"xm", kText},         {"ab", kText},           {"kgstr", kText},
            {"qkflag", kText}, {"scanstatus", kText}, {"scanschedule", kText}, {"kgstr1248", kText},
            {"msg", kText},    {"bh", kInt}};
        for (const auto& [name, type] : columns) {
            CAdoParameterPtr p = ins.CreateParameter(name, type, kIn, type == kInt ? 8 : 512, Variant());
            if (!p)
                throw DatabaseStepFailed(std::string("创建参数失败: ") + name);
            ins.Append(p);
        }
        odbc::Parameters& p = *ins.GetParameters();
        // The three key values are the same in all rows and are set once; they stay in the command
        // from one insert to the next.
        p.Item(0L).SetValue(testh);
        p.Item(1L).SetValue(kmh);
        p.Item(2L).SetValue(ssh);
        for (std::size_t i = 0; i < examinees.size(); ++i) {
            const KS& ks = examinees[i];
            const Variant values[] = {ks.zwh,       ks.ksh,    ks.xm,         ks.ab,
                                      ks.kgstr,     ks.qkflag, ks.scanstatus, ks.scanschedule,
                                      ks.kgstr1248, ks.msg,    ks.bh};
            // The row's values start behind the three keys: zwh, the first, goes to position 3 and
            // bh, the eleventh, to position 13.
            for (std::size_t k = 0; k < std::size(values); ++k)
                p.Item(static_cast<long>(k + 3)).SetValue(values[k]);
            if (!ins.Execute(1))
                throw DatabaseStepFailed(
                    StepText(fmt::format("第{}行暂存数据写入失败", i + 1), ins.GetLastError()));
        }
        return 1;
    });
    // On success error carries a message for the user, so a text in it does not mean that the save
    // failed.
    if (r == 1)
        error = "暂存扫描数据成功!";
    return r;
}
