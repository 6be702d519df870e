// The dialog tests that talk to the server: the application fixture, a marking-server double for
// each test, and a private picture root with JPEG page images.
#pragma once

#include "common/CParam.h"
#include "data/WSClient.h"
#include "tests/app/AppTestFixture.h"
#include "tests/peers/server/MarkingServer.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <memory>
#include <vector>

class ReviewServerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        CParam::servername = "127.0.0.1";
        CParam::port = server->port();
        CParam::appname = "mark";
        CParam::scheme = "http";
        WSClient::SetSessionId("");
        root = std::filesystem::temp_directory_path() /
               ("review_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "pics");
        CParam::PICDIR = (root / "pics").string();
        CParam::TYPE = ".jpg";
    }
    void TearDown() override {
        CParam::RestoreDefaults();
        std::filesystem::remove_all(root);
        AppTest::TearDown();
    }
    // A small grey JPEG of the given brightness.
    static std::vector<unsigned char> Jpeg(int grey, int width = 30, int height = 20) {
        std::vector<unsigned char> bytes;
        cv::imencode(".jpg", cv::Mat(height, width, CV_8UC1, cv::Scalar(grey)), bytes);
        return bytes;
    }
    int FilesUnder(const std::filesystem::path& dir) const {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            n += e.is_regular_file();
        return n;
    }

    std::unique_ptr<peers::MarkingServer> server = std::make_unique<peers::MarkingServer>();
    std::filesystem::path root;
};
