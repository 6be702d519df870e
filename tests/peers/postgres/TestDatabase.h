#pragma once
// What a test needs to reach the private test database that start.sh runs:
// the ODBC data source, the account, and the environment that makes the
// driver manager read the run folder's odbc.ini and odbcinst.ini instead of
// the machine's. Call TestDatabase::Prepare() before the first connection.

#include <cstdlib>
#include <fstream>
#include <string>

#ifndef TESSAL_TEST_DATABASE_RUN
#error "TESSAL_TEST_DATABASE_RUN must name the run folder of the test database"
#endif

struct TestDatabase {
    static constexpr const char* DataSource = "tessal_test";
    static constexpr const char* User = "qy";

    static std::string RunDir() { return TESSAL_TEST_DATABASE_RUN; }

    static std::string Password() {
        std::ifstream in(RunDir() + "/password");
        std::string pw;
        std::getline(in, pw);
        return pw;
    }

    // False when the server is not running (start.sh has not run).
    static bool Prepare() {
        setenv("ODBCSYSINI", RunDir().c_str(), 1);
        setenv("ODBCINI", (RunDir() + "/odbc.ini").c_str(), 1);
        return std::ifstream(RunDir() + "/port").good();
    }
};
