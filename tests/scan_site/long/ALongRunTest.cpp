#include "ScanKcViewFixture.h"

#include "scan_site/SiteBatchRules.h"

// A run of 1001 pages goes on in a new batch once its batch is full, and every page lies in the
// folder of the batch its name gives. Two-sided, a batch ends with a back, so each front keeps an
// odd counter: fronts and backs differ in height here, so a side read as the other one shows.
TEST_F(ScanKcViewTest, ALongRunGoesOnInTheNextBatch) {
    AnswerSites(1);
    const cv::Mat front(60, 40, CV_8UC1, cv::Scalar(255));
    const cv::Mat back(70, 40, CV_8UC1, cv::Scalar(255));
    const std::string frontFile = (fs::path(sheets()).parent_path() / "front.png").string();
    const std::string backFile = (fs::path(sheets()).parent_path() / "back.png").string();
    ASSERT_TRUE(cv::imwrite(frontFile, front));
    ASSERT_TRUE(cv::imwrite(backFile, back));
    CScanKcView* view = nullptr;
    for (const bool twoSided : {false, true}) {
        SCOPED_TRACE(twoSided ? "two-sided" : "one-sided");
        CParam::SCANTYPE = twoSided ? 1 : 0;
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        for (int n = 1; n <= 1001; ++n)
            fs::create_hard_link(n % 2 == 1 ? frontFile : backFile,
                                 fmt::format("{}/sheet-{:04}.png", sheets(), n));
        if (view == nullptr)
            view = OpenSite();
        ASSERT_NE(view, nullptr);
        const int firstBatch = twoSided ? 3 : 1;
        ExpectBatchEnd(1033);
        view->PressButton(1002);
        EXPECT_EQ(view->GetSelectedBatchNo(), firstBatch + 1);

        const int last = twoSided ? 998 : 999;
        int pages = 0;
        for (int batch : {firstBatch, firstBatch + 1}) {
            const std::string folder = SiteDir(fmt::format("pc_{}/error", batch));
            int images = 0;
            for (const std::string& name : Names(folder)) {
                if (name.size() < 4 || name.substr(name.size() - 4) != ".jpg")
                    continue;
                ++images;
                EXPECT_EQ(SiteBatchRules::BatchFromFileName(name), batch) << name;
                const int counter = CUtils::ToInt(name.substr(name.find('_') + 1));
                const cv::Mat image = cv::imread(folder + "/" + name, cv::IMREAD_GRAYSCALE);
                ASSERT_FALSE(image.empty()) << name;
                if (twoSided) {
                    EXPECT_EQ(image.rows, counter % 2 == 1 ? front.rows : back.rows) << name;
                }
            }
            EXPECT_EQ(images, batch == firstBatch ? last : 1001 - last) << batch;
            pages += images;
        }
        EXPECT_EQ(pages, 1001);
    }
}
