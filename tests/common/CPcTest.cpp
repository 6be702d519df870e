/*
 * Checks how CPc hands out numbered batches and reads them back, using real ini files below the
 * fixture's root. The counter file pc.ini holds the last number given out, and a batch N has its
 * own pc_N.ini beside it. The tests either let NewBatch write both or plant files with WriteDb,
 * then look at the result through LoadAll, Load or the raw bytes. Several cases start from a
 * damaged state, such as a lost counter or a missing batch.
 */
#include "common/CPc.h"

#include "TestFiles.h"
#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CPcTest : public WorkTreeFixture {
protected:
    std::string Db() const { return root + "/2012/03/kc/kc_7/db"; }
    void WriteDb(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(Db());
        WriteBytes(Db() + "/" + name, text);
    }
    std::vector<int> LoadedNumbers() {
        std::vector<int> numbers;
        for (const CPc& pc : CPc::LoadAll(2012, "03", 7))
            numbers.push_back(pc.pch);
        return numbers;
    }
};

TEST_F(CPcTest, NewBatchesAreNumberedFromOne) {
    std::string error;
    auto first = CPc::NewBatch(2012, "03", 7, error);
    auto second = CPc::NewBatch(2012, "03", 7, error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_EQ(first->pch, 1);
    EXPECT_EQ(second->pch, 2);
    EXPECT_FALSE(second->kssj.empty());
    EXPECT_NE(ReadBytes(Db() + "/pc.ini").find("curpch=2\r\n"), std::string::npos);
    // The raw bytes are compared from the start of the file, so a changed key order or line end
    // fails here even if CPc could still read its own output.
    std::string batch = ReadBytes(Db() + "/pc_2.ini");
    EXPECT_EQ(batch.rfind("[Content]\r\npch=2\r\ntps=0\r\ncws=0\r\nsss=\r\nkssj=" + second->kssj +
                              "\r\njssj=\r\nupload_error=0\r\n",
                          0),
              0u);
    EXPECT_EQ(LoadedNumbers(), (std::vector<int>{1, 2}));
}

TEST_F(CPcTest, LoadingSkipsMissingBatchesAndACounterWithoutNumber) {
    // Without curpch there is no upper number to load up to, so even the existing pc_1.ini is not
    // listed.
    WriteDb("pc.ini", "[Content]\r\nsj=1:2:3 2024-1-1\r\n");
    WriteDb("pc_1.ini", "[Content]\r\npch=1\r\n");
    EXPECT_TRUE(LoadedNumbers().empty());

    // Of the numbers 1 to 3, batch 2 has no file; the gap is left out and does not end the list.
    WriteDb("pc.ini", "[Content]\r\ncurpch=3\r\n");
    WriteDb("pc_3.ini", "[Content]\r\npch=3\r\ntps=12\r\nsss=5,6\r\n");
    EXPECT_EQ(LoadedNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(CPc::LoadAll(2012, "03", 7).back().tps, 12);
    EXPECT_EQ(CPc::LoadAll(2012, "03", 7).back().sss, "5,6");
}

TEST_F(CPcTest, FoldersNamedLikeBatchFilesAreNoBatches) {
    WriteDb("pc.ini", "[Content]\r\ncurpch=2\r\n");
    std::filesystem::create_directory(Db() + "/pc_1.ini");
    WriteDb("pc_2.ini", "[Content]\r\npch=2\r\n");
    EXPECT_EQ(LoadedNumbers(), (std::vector<int>{2}));

    std::filesystem::remove(Db() + "/pc.ini");
    std::filesystem::create_directory(Db() + "/pc.ini");
    EXPECT_TRUE(LoadedNumbers().empty());
}

TEST_F(CPcTest, ACounterWithoutNumberNeverLeadsToAnOverwrittenBatch) {
    // A counter file without a number counts as 1, so the new batch is 2 although no pc_1.ini
    // exists.
    WriteDb("pc.ini", "[Content]\r\nsj=x\r\n");
    std::string error;
    EXPECT_EQ(CPc::NewBatch(2012, "03", 7, error)->pch, 2);

    // The counter is lost while batches exist: the next number is past them.
    std::filesystem::remove(Db() + "/pc.ini");
    WriteDb("pc_1.ini", "[Content]\r\npch=1\r\ntps=5\r\n");
    // pc_2.ini from the call above is the highest batch on disk, so 3 follows. Starting again at 1
    // would destroy the tps=5 checked below.
    EXPECT_EQ(CPc::NewBatch(2012, "03", 7, error)->pch, 3);
    CPc one;
    one.Init(2012, "03", 7, 1);
    ASSERT_EQ(one.Load(), 1);
    EXPECT_EQ(one.tps, 5);
}

TEST_F(CPcTest, AFailedWriteHandsOutNoNumber) {
    std::string error;
    ASSERT_TRUE(CPc::NewBatch(2012, "03", 7, error));
    {
        FullDiskSimulation full;
        EXPECT_FALSE(CPc::NewBatch(2012, "03", 7, error));
    }
    EXPECT_NE(error.find("pc.ini"), std::string::npos);
    // The failed call used up no number: the counter still stands at 1, so the next batch is 2.
    EXPECT_EQ(CPc::NewBatch(2012, "03", 7, error)->pch, 2);

    error.clear();
    const auto before = Snapshot();
    EXPECT_FALSE(CPc::NewBatch(2012, "../x", 7, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CPcTest, SaveKeepsAnUploadMarkUnlessToldOtherwise) {
    WriteDb("pc_4.ini", "[Content]\r\npch=4\r\nupload_error=1\r\n");
    CPc pc;
    pc.Init(2012, "03", 7, 4);
    // The file is never loaded into this object, so the mark that survives the save must come from
    // the disk.
    pc.tps = 9;
    ASSERT_EQ(pc.SaveKeepUploadError(), 1);
    EXPECT_NE(ReadBytes(Db() + "/pc_4.ini").find("upload_error=1"), std::string::npos);
    pc.upload_error = 0;
    ASSERT_EQ(pc.Save(1), 1);
    EXPECT_NE(ReadBytes(Db() + "/pc_4.ini").find("upload_error=0"), std::string::npos);
}

TEST_F(CPcTest, CountsImagesOfTheImageType) {
    CPc pc;
    pc.Init(2012, "03", 7, 1);
    const std::string batch = root + "/2012/03/kc/kc_7/pc_1";
    std::filesystem::create_directories(batch + "/scan");
    std::filesystem::create_directories(batch + "/backup");
    std::filesystem::create_directories(batch + "/error");
    for (const char* f :
         {"scan/1.tif", "scan/2.tif", "scan/3.tiff", "backup/1.tif", "error/e.tif", "error/e.ini"})
        WriteBytes(batch + "/" + f, "x");
    // Two .tif files in scan, one in backup and one in error make 4; .tiff and .ini are not
    // counted.
    EXPECT_EQ(pc.CountErrorImages(), 1);
    EXPECT_EQ(pc.CountImages(), 4);
}

} // namespace
