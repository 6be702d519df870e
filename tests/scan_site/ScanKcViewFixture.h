// Set-up of the exam-site screen tests: the sheets of the exam-room tests, and the double knowing
// site 1001 (and 1002 when two sites are asked for) with rooms 1 and 2, their counts, the site
// look-ups and the examinee fetch with the site number.
#pragma once

#include "tests/scan_room/ScanViewSheetsFixture.h"

#include "common/CPc.h"
#include "scan_site/CScanKcView.h"
#include "tests/support/ListTexts.h"

#include <fstream>
#include <optional>

class ScanKcViewTest : public ScanViewSheetsTest {
protected:
    void SetUp() override {
        ScanViewSheetsTest::SetUp();
        user.rights = "1111111111";
        // The upload thread runs in the tests that ask for it.
        CParam::ssoUpload = 0;
        server->AnswerQuery(Fixed("count(1) as ksnum, sum"), {{"6", "2"}});
        server->AnswerQuery(Fixed("group by s.ssh"), {{"1", "4", "2", "0"}, {"2", "2", "0", "0"}});
        server->AnswerQuery(Fixed("from txx x,tkssj s, tkscj c"), {{"1001", "第一考场", "一考", "30"}});
        server->AnswerQuery(Fixed("s.ssh=? and s.zwh=?"), {{"1001", "第一考场", "一考", "30"}});
        // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh, omrstr
        const auto fetch = [this](const peers::Statement& s) -> peers::QueryRows {
            const std::string& wanted = s.values.size() > 2 ? s.values[s.values.size() - 2] : "";
            for (const Examinee& e : examinees)
                if (e.shown == wanted || std::to_string(e.seat) == wanted)
                    return {{std::to_string(e.seat), e.storage, "考生" + std::to_string(e.seat), "A", e.shown,
                             scannedOnServer ? "1" : "0", "0", "", e.seat <= 3 ? "1" : "2", ""}};
            return {};
        };
        for (bool withRoom : {false, true})
            for (bool bySeat : {false, true})
                server->AnswerQuery(peers::known::FindExaminee(withRoom, bySeat, true), fetch);
        examinees = FiveExaminees();
    }
    void AnswerSites(int count) {
        peers::QueryRows rows = {{"1001", "第一考场", "一考", "30"}};
        if (count > 1)
            rows.push_back({"1002", "第二考场", "二考", "30"});
        server->AnswerQuery(peers::known::Sites(peers::known::SiteCode::None, 0), rows);
    }
    CScanKcView* OpenSite() { return Open<CScanKcView>(Screen::SiteScan, kCmdSiteScan); }

    static std::string SiteDir(const std::string& leaf, int site = 1001) {
        return fmt::format("{}/2026/01/kc/kc_{}/{}", CParam::PICDIR.get(), site, leaf);
    }
    // The end-of-run dialog 194 closed with one of its buttons; its summary kept.
    void ExpectBatchEnd(int button, std::string* summary = nullptr) {
        driver.ExpectDialog(194, [=](ui::UiDialog& d) {
            if (summary != nullptr)
                *summary = d.GetDlgItemText(1374) + "|" + d.GetDlgItemText(1359);
            Shoot(d, "site-run-end");
            d.PressButton(button);
            RunPosted();
        });
    }
    // Batches 1..count of site 1001, their files written.
    static void MakeBatches(int count) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            std::optional<CPc> batch = CPc::NewBatch(2026, "01", 1001, error);
            ASSERT_TRUE(batch) << error;
        }
    }
    static std::string Batch(int batch, const char* leaf) {
        return SiteDir(fmt::format("pc_{}/{}", batch, leaf));
    }
    static void WriteImage(const std::string& path, int width = 120) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(cv::imwrite(path, cv::Mat(80, width, CV_8UC1, cv::Scalar(255))));
    }
    static void WriteError(int batch, const std::string& base) {
        WriteImage(Batch(batch, "error") + "/" + base + ".jpg");
        std::ofstream(Batch(batch, "error") + "/" + base + ".ini") << "[MSG]\nssxh=1\nscanxh=1\nmsg=x\n";
    }

    std::vector<Examinee> examinees;
    bool scannedOnServer = false;
};
