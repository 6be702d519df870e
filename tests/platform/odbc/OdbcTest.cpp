/*
 * Runs the odbc classes against a live PostgreSQL test database. Commands and recordsets work
 * through a Connection, values go in as bound parameters, and results come back as typed Variants
 * from fields or output parameters. The tests also pin down the state rules: one transaction at a
 * time, closing rolls back, and a recordset is unusable once its connection is closed. Rows for
 * the shared tables are written inside transactions that are not committed, so they do not outlast
 * the test.
 */
#include "platform/odbc/Command.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/OdbcError.h"
#include "platform/odbc/Recordset.h"
#include "tests/peers/postgres/TestDatabase.h"

#include <gtest/gtest.h>

using namespace odbc;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// connection and no open transaction. If the database is not there, the fatal assertion leaves
// SetUp before Open and the test body is skipped.
class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestDatabase::Prepare()) << "the test database is not running";
        conn.Open(TestDatabase::DataSource, TestDatabase::User, TestDatabase::Password());
    }

    // The statement must yield at least one row with a whole number in its first column, as
    // count(*) does; the end of the rows is not checked here.
    long CountRows(const std::string& sql, const std::vector<Variant>& values = {}) {
        Recordset rs;
        rs.Open(sql, conn, 3, 3, Recordset::adCmdText, values);
        return static_cast<long>(rs.GetField(0L).Value().Int());
    }

    Connection conn;
};

TEST_F(OdbcTest, ColumnsArriveTypedWithDecimalsInTheirOwnDigits) {
    Recordset rs;
    rs.Open(
        "select 20230001::numeric(10) as ksh, 2.50::numeric(4,2) as dec, 7::integer as n, 5::smallint as s, "
        "null::varchar as nothing, '考生 ''甲''𠀀'::varchar as name, 1.5::float8 as r",
        conn, 3, 3);
    ASSERT_FALSE(rs.IsEOF());
    // Field names match without regard to case. A numeric column stays a Decimal whose text keeps
    // its scale: 2.50 reads "2.50", where a double would lose the last zero.
    EXPECT_EQ(rs.GetField("KSH").Value().Type(), VarType::Decimal);
    EXPECT_EQ(rs.GetField("ksh").Value().Text(), "20230001");
    EXPECT_EQ(rs.GetField("dec").Value().Text(), "2.50");
    EXPECT_EQ(rs.GetField("n").Value().Type(), VarType::Int32);
    EXPECT_EQ(rs.GetField("n").Value().Int(), 7);
    EXPECT_EQ(rs.GetField("s").Value().Type(), VarType::Int16);
    EXPECT_TRUE(rs.GetField("nothing").Value().IsNull());
    EXPECT_EQ(rs.GetField("name").Value().Text(), "考生 '甲'𠀀"); // one character beyond 16 bits
    EXPECT_DOUBLE_EQ(rs.GetField("r").Value().Real(), 1.5);
    EXPECT_THROW(rs.GetField("missing"), OdbcError);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // Past the only row there is no current record, so reading a field and moving on both throw.
    EXPECT_THROW(rs.GetField("n"), OdbcError);
    EXPECT_THROW(rs.MoveNext(), OdbcError);
}

TEST_F(OdbcTest, LongBinaryComesBackWholeAndInChunks) {
    std::vector<unsigned char> blob(2500);
    // The factor 7 shares no divisor with 256, so any 256 bytes in a row hold all byte values,
    // zero included. Code that stops at a zero byte would come back short.
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<unsigned char>((i * 7 + 3) % 256);
    Recordset rs;
    rs.Open("select ?::bytea as nr, ''::bytea as empty", conn, 3, 3, 1, {Variant::Bytes(blob)});
    Field& nr = rs.GetField("nr");
    EXPECT_TRUE(nr.Attributes() & Field::adFldLong);
    EXPECT_EQ(nr.ActualSize(), 2500);
    std::vector<unsigned char> joined;
    std::vector<std::size_t> sizes;
    // Each GetChunk goes on where the last one stopped, and a null Variant marks the end: 2500
    // bytes come as 1024, 1024 and 452. An empty value that is not null gives null at the first
    // call.
    for (Variant chunk = nr.GetChunk(1024); !chunk.IsNull(); chunk = nr.GetChunk(1024)) {
        sizes.push_back(chunk.Data().size());
        joined.insert(joined.end(), chunk.Data().begin(), chunk.Data().end());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 452}));
    EXPECT_EQ(joined, blob);
    EXPECT_EQ(rs.GetField("empty").ActualSize(), 0);
    EXPECT_TRUE(rs.GetField("empty").GetChunk(1024).IsNull());
}

TEST_F(OdbcTest, BoundValuesMatchLiterally) {
    // A value that would change the statement if it were pasted into it.
    const std::string tricky = "0' or '1'='1";
    // The doubled quotes in the SQL literal spell the same text as the bound value, so just that
    // row matches. Pasted in, the condition would read x = '0' or '1'='1' and count both rows.
    EXPECT_EQ(
        CountRows("select count(*) from (values ('a'), ('0'' or ''1''=''1')) v(x) where x = ?", {tricky}), 1);
    // Here pasting would give 1, since the condition would hold for the row 'a' too.
    EXPECT_EQ(CountRows("select count(*) from (values ('a')) v(x) where x = ?", {tricky}), 0);
    EXPECT_EQ(CountRows("select count(*) from (values (7), (8)) v(x) where x = ?", {Variant(7)}), 1);
}

TEST_F(OdbcTest, StoredProcedureReturnsItsOutParameterPerCall) {
    // The process id keeps the rows of test runs going on at the same time apart.
    const std::string ctrl = "odbc-proc-" + std::to_string(::getpid());
    Recordset setup;
    conn.BeginTrans();
    Command fail;
    fail.SetActiveConnection(&conn);
    // This row makes the second procedure call under this control string answer with code 3. It is
    // written in the open transaction, so the rollback below removes it again.
    fail.SetCommandText("insert into tprocfail (vctrlstr, fail_at, code) values (?, 2, 3)");
    fail.GetParameters().Append(fail.CreateParameter("c", adVarChar, adParamInput, 24, ctrl));
    fail.Execute(Recordset::adCmdText);

    Command cmd;
    cmd.SetActiveConnection(&conn);
    cmd.SetCommandText("qy.f_rescan_one_ks");
    const char* names[] = {"vctrlstr", "vopr", "vmgr",      "vtesth",  "vkmh",   "vbh",
                           "vksh",     "vzwh", "vkganswer", "vabcard", "vsmnote"};
    const char* values[] = {ctrl.c_str(), "op", "op", "9", "01", "12", "K1", "7", "ABCD", "A", "it's fine"};
    // Marks vtesth, vbh and vzwh as integers. Their values are still handed over as text, such as
    // "9", and must arrive as numbers.
    const bool integer[] = {false, false, false, true, false, true, false, true, false, false, false};
    for (int i = 0; i < 11; ++i)
        cmd.GetParameters().Append(
            cmd.CreateParameter(names[i], integer[i] ? adInteger : adVarChar, adParamInput, 12, values[i]));
    cmd.GetParameters().Append(cmd.CreateParameter("vret", adInteger, adParamOutput, 4, Variant()));

    std::vector<long> codes;
    for (int call = 0; call < 3; ++call) {
        // Index 6 counts from zero and is vksh, so the calls send K1, K2 and K3 through the same
        // Command. The output parameter must be filled afresh each time, or the 3 of the second
        // call would still stand after the third.
        cmd.GetParameters().Item(6L).SetValue("K" + std::to_string(call + 1));
        auto rs = cmd.Execute(Recordset::adCmdStoredProc);
        ASSERT_NE(rs, nullptr);
        codes.push_back(static_cast<long>(cmd.GetParameters().Item("VRET").Value().Int()));
    }
    EXPECT_EQ(codes, (std::vector<long>{1, 3, 1}));

    Recordset rs;
    rs.Open("select vtesth, vbh, vzwh, vksh, vsmnote from tproccall where vctrlstr = ? order by seq", conn, 3,
            3, 1, {ctrl});
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetField("vtesth").Value().Int(), 9);
    EXPECT_EQ(rs.GetField("vbh").Value().Int(), 12);
    EXPECT_EQ(rs.GetField("vzwh").Value().Int(), 7);
    EXPECT_EQ(rs.GetField("vksh").Value().Text(), "K1");
    EXPECT_EQ(rs.GetField("vsmnote").Value().Text(), "it's fine");
    // The failed call for K2 left no row, so K3 follows K1 directly.
    rs.MoveNext();
    EXPECT_EQ(rs.GetField("vksh").Value().Text(), "K3");
    rs.Close();
    conn.RollbackTrans();

    // A text that is no whole number cannot reach an integer parameter.
    cmd.GetParameters().Item(7L).SetValue("7x");
    EXPECT_THROW(cmd.Execute(Recordset::adCmdStoredProc), OdbcError);
}

TEST_F(OdbcTest, TransactionsCommitRollBackAndDoNotNest) {
    Command ddl;
    ddl.SetActiveConnection(&conn);
    ddl.SetCommandText("create temp table t (x integer)");
    // Created before any transaction begins, so the rollback below undoes the insert and not the
    // table. A temp table is visible only to its own session, which is why the counts must run on
    // the same connection.
    ddl.Execute(Recordset::adCmdText);
    Command ins;
    ins.SetActiveConnection(&conn);
    ins.SetCommandText("insert into t values (?)");
    ins.GetParameters().Append(ins.CreateParameter("x", adInteger, adParamInput, 4, "1"));

    EXPECT_EQ(conn.BeginTrans(), 1);
    // The refused second begin must leave the first transaction open: the insert after it is still
    // undone by the rollback.
    EXPECT_THROW(conn.BeginTrans(), OdbcError);
    ins.Execute(Recordset::adCmdText);
    conn.RollbackTrans();
    EXPECT_EQ(CountRows("select count(*) from t"), 0);

    conn.BeginTrans();
    ins.Execute(Recordset::adCmdText);
    conn.CommitTrans();
    EXPECT_EQ(CountRows("select count(*) from t"), 1);
    EXPECT_THROW(conn.CommitTrans(), OdbcError);
}

TEST_F(OdbcTest, ClosingInsideATransactionRollsBack) {
    const std::string ctrl = "odbc-close-" + std::to_string(::getpid());
    conn.BeginTrans();
    Command ins;
    ins.SetActiveConnection(&conn);
    // Uses a lasting table, since a temp table would vanish with the session and the count after
    // reopening could not tell whether the insert was rolled back.
    ins.SetCommandText("insert into tprocfail (vctrlstr, fail_at, code) values (?, 1, 1)");
    ins.GetParameters().Append(ins.CreateParameter("c", adVarChar, adParamInput, 24, ctrl));
    ins.Execute(Recordset::adCmdText);
    Recordset open;
    open.Open("select 1", conn, 3, 3);
    conn.Close();
    EXPECT_EQ(conn.State(), 0);
    EXPECT_THROW(open.IsEOF(), OdbcError); // the statement went with its connection
    EXPECT_THROW(conn.BeginTrans(), OdbcError);

    // A closed Connection can be opened again, and the count then runs in a new session that sees
    // only committed rows.
    conn.Open(TestDatabase::DataSource, TestDatabase::User, TestDatabase::Password());
    EXPECT_EQ(CountRows("select count(*) from tprocfail where vctrlstr = ?", {ctrl}), 0);
}

TEST(OdbcConnectTest, CredentialsTravelApartFromAnyConnectionString) {
    ASSERT_TRUE(TestDatabase::Prepare());
    Connection conn;
    // This password is full of connection-string syntax and still works as it stands.
    conn.Open(TestDatabase::DataSource, "qy_punct", "pw;Database=postgres}{x");
    EXPECT_EQ(conn.State(), Connection::StateOpen);
    conn.Close();

    struct Case {
        const char* dsn;
        const char* user;
        std::string password;
    } cases[] = {
        {TestDatabase::DataSource, TestDatabase::User, "wrong"},
        {TestDatabase::DataSource, TestDatabase::User, TestDatabase::Password() + ";UID=qy"},
        {"no_such_source", TestDatabase::User, TestDatabase::Password()},
    };
    // One Connection goes through all the cases, so each failed Open must leave it closed and
    // ready for the next. The second case appends ";UID=qy" to the right password: joined into a
    // connection string it would be cut at the semicolon and the login could succeed.
    for (const Case& c : cases) {
        EXPECT_THROW(conn.Open(c.dsn, c.user, c.password), OdbcError) << c.dsn << " " << c.password;
        EXPECT_EQ(conn.State(), 0);
    }
}

} // namespace
