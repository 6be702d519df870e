/*
 * Exercises the connection and record set wrappers against the test database, whose settings
 * DbFixture fills in before each test. The failures provoked here come back as 0 or -1 rather than
 * as exceptions, so the tests check the result and also what the call did to its output argument.
 * Connect joins a record set to an open connection, which has to happen before a query.
 */
#include "data/CAdoCommand.h"
#include "data/CAdoConnection.h"
#include "data/CAdoRecordSet.h"
#include "tests/data/db/DbFixture.h"

using AdoWrapperTest = DbFixture;

namespace {

void Connect(CAdoConnection& conn, CAdoRecordSet& rs) {
    ASSERT_EQ(conn.ConnectOracle(CParam::dbsrc, CParam::dbuser, CParam::dbpwd), 1);
    rs.SetConnection(&conn);
    rs.SetCursorLocation(3);
}

} // namespace

TEST_F(AdoWrapperTest, ConnectionFailuresAreResultsAndThePasswordIsNotKept) {
    CAdoConnection conn;
    EXPECT_EQ(conn.Open(""), 0);
    // Gives -1 without an open connection; further down, a second RollbackTrans gives 0 because
    // the first already ended the transaction.
    EXPECT_EQ(conn.BeginTrans(), -1);
    EXPECT_EQ(conn.ConnectOracle(CParam::dbsrc, CParam::dbuser, "not-the-password"), 0);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(conn.ConnectOracle(CParam::dbsrc, CParam::dbuser, CParam::dbpwd), 1);
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(conn.GetConnectString().find(CParam::dbpwd.get()), std::string::npos);
    EXPECT_EQ(conn.GetConnectString().find("Persist Security Info"), std::string::npos);
    EXPECT_EQ(conn.BeginTrans(), 1);
    EXPECT_EQ(conn.RollbackTrans(), 1);
    EXPECT_EQ(conn.RollbackTrans(), 0);
    conn.Close();
    EXPECT_FALSE(conn.IsOpen());
}

TEST_F(AdoWrapperTest, GetCollectConvertsAndReportsMissingColumns) {
    CAdoConnection conn;
    CAdoRecordSet rs;
    Connect(conn, rs);
    ASSERT_EQ(rs.OpenRecordset("select 1 as a"), 1);
    // Reopening closes the first result.
    ASSERT_EQ(rs.OpenRecordset("select 3::numeric(8) as d, '12ab'::varchar as t, null::varchar as n, "
                               "20230001::numeric(10) as ksh"),
              1);
    // The start values show whether an output was written: a missing column sets the int to 0 but
    // leaves the string alone.
    int i = -5;
    std::string s = "kept";
    EXPECT_EQ(rs.GetCollect("a", i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rs.GetCollect("a", s), 0);
    EXPECT_EQ(s, "kept");

    EXPECT_EQ(rs.GetCollect("d", i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(rs.GetCollect("d", s), 1);
    EXPECT_EQ(s, "3");
    EXPECT_EQ(rs.GetCollect("ksh", s), 1);
    EXPECT_EQ(s, "20230001");
    EXPECT_EQ(rs.GetCollect("t", i), 1);
    EXPECT_EQ(i, 12);
    // A null column counts as read, with result 1 and a zero or empty value, unlike the missing
    // column, which gives 0.
    EXPECT_EQ(rs.GetCollect("n", i), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rs.GetCollect("n", s), 1);
    EXPECT_EQ(s, "");

    // Stepping past the only row succeeds and sets EOF; another step from there gives 0.
    EXPECT_EQ(rs.MoveNext(), 1);
    EXPECT_TRUE(rs.IsEOF());
    s = "kept";
    EXPECT_EQ(rs.GetCollect("t", s), 0);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(rs.MoveNext(), 0);
    rs.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.GetCollect("t", s), 0);
}

TEST_F(AdoWrapperTest, GetChunkCopiesLongBinaryColumns) {
    CAdoConnection conn;
    CAdoRecordSet rs;
    Connect(conn, rs);
    std::vector<unsigned char> exact(1024);
    // The bytes run down from 255 to 0 four times, so zero bytes occur inside the data and must be
    // copied too.
    for (std::size_t k = 0; k < exact.size(); ++k)
        exact[k] = static_cast<unsigned char>(255 - k % 256);
    ASSERT_EQ(rs.OpenRecordset("select ?::bytea as exact, ''::bytea as empty, 'x'::varchar as t",
                               {odbc::Variant::Bytes(exact)}),
              1);
    std::vector<unsigned char> buffer(1024, 0);
    EXPECT_EQ(rs.GetChunk("exact", buffer.data()), 1);
    EXPECT_EQ(buffer, exact);
    // Room for one byte is enough, since an empty column gives 1 and writes nothing.
    unsigned char untouched = 7;
    EXPECT_EQ(rs.GetChunk("empty", &untouched), 1);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(rs.GetChunk("t", buffer.data()), 0);
    EXPECT_EQ(rs.GetChunk("missing", buffer.data()), 0);
}
