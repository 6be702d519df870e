/*
 * Prepares the test database and sets the settings again before each test, so a test may change
 * them; a failed Prepare keeps the test body from running.
 */
#pragma once
// Points the [DB] settings at the private test database.

#include "common/CParam.h"
#include "tests/peers/postgres/TestDatabase.h"

#include <gtest/gtest.h>

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestDatabase::Prepare()) << "the test database is not running";
        CParam::dbsrc = std::string(TestDatabase::DataSource);
        CParam::dbuser = std::string(TestDatabase::User);
        CParam::dbpwd = TestDatabase::Password();
        CParam::usefdlfile = 1;
    }
};
