#pragma once
// Rows of a query on a connection of its own to the test database, each row its columns joined
// by "|": what a test reads back after the code under test has written.

#include "common/CParam.h"
#include "data/CAdoConnection.h"
#include "data/CAdoRecordSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> DbRows(const std::string& sql, const std::vector<odbc::Variant>& values,
                                       const std::vector<std::string>& columns) {
    CAdoConnection conn;
    CAdoRecordSet rs;
    EXPECT_EQ(conn.ConnectOracle(CParam::dbsrc, CParam::dbuser, CParam::dbpwd), 1);
    rs.SetConnection(&conn);
    EXPECT_EQ(rs.OpenRecordset(sql, values), 1);
    std::vector<std::string> rows;
    while (!rs.IsEOF()) {
        std::string row;
        for (const std::string& c : columns) {
            std::string v;
            rs.GetCollect(c, v);
            row += (row.empty() ? "" : "|") + v;
        }
        rows.push_back(row);
        rs.MoveNext();
    }
    return rows;
}
