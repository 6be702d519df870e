// The sheet tool as a program: the pages it writes for a list of examinees are read back by the
// recognition engine with the numbers and answers it was given.
#include "image/CGxImage.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the X's inside pattern itself, so the path is built from the string after the
// call. On failure the path is empty, which the test checks before it writes.
fs::path TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessal_sheets_XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

// system returns a wait status that has to be unpacked; a command that did not exit normally gives
// -1. The arguments reach the shell unquoted, so the paths must not contain spaces.
int RunTool(const std::string& args) {
    const int status =
        std::system((std::string("\"") + TESSAL_SHEET_TOOL + "\" " + args + " >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// pageno is written only once recognition has succeeded. Otherwise the caller's -1 stays, which
// matches no expected page.
std::map<std::string, std::string> Read(TMbTemplate* tpl, const fs::path& file, int& pageno) {
    auto image = CGxImage::fromFile(file.c_str(), -1);
    EXPECT_TRUE(image) << file;
    std::map<std::string, std::string> answers;
    if (!image)
        return answers;
    try {
        auto page = genPaperPage(tpl, std::move(image), 0, 0, nullptr, false);
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        pageno = page->pageno;
        for (const auto& [key, answer] : page->answers)
            answers[key] = answer.answer;
    } catch (const std::string& text) {
        ADD_FAILURE() << file << ": " << text;
    }
    return answers;
}

TEST(SheetTool, WritesPagesThatReadBackWithTheGivenNumbersAndAnswers) {
    const fs::path dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const fs::path templ = supportTemplatePath("sheet2.mb");
    // The temporary stream closes at the end of this statement, so the list is on disk before the
    // tool runs. The list also covers a comment, an empty line, a tab and an omitted answer.
    std::ofstream(dir / "examinees.txt") << "# number, then GROUP=ANSWERS\n"
                                            "20260001 S#1-5=A,B,C,D,A S#9-13=D,C,B,A,D M#6-8=AB,C,BCD\n"
                                            "\n"
                                            "20260002\tS#1-5=D,,B,A,C\n";
    ASSERT_EQ(RunTool(templ.string() + " " + (dir / "examinees.txt").string() + " " + (dir / "out").string()),
              0);

    auto tpl = loadTemplateFile(templ);
    ASSERT_TRUE(tpl);
    struct Expected {
        const char* file;
        int pageno;
        std::map<std::string, std::string> answers;
    };
    // File suffixes count from 1, page indexes from 0. The omitted answer reads back as a space,
    // and the second examinee, who has no S#9-13 entry, as five spaces.
    const Expected cases[] = {
        {"20260001_1.png", 0, {{"KSH", "20260001"}, {"S#1-5", "A,B,C,D,A"}, {"M#6-8", "AB,C,BCD"}}},
        {"20260001_2.png", 1, {{"S#9-13", "D,C,B,A,D"}}},
        {"20260002_1.png", 0, {{"KSH", "20260002"}, {"S#1-5", "D, ,B,A,C"}}},
        {"20260002_2.png", 1, {{"S#9-13", " , , , , "}}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        int pageno = -1;
        auto answers = Read(tpl.get(), dir / "out" / c.file, pageno);
        EXPECT_EQ(pageno, c.pageno);
        // Indexing the map gives an empty string for a group that was not read, so it shows up as
        // a failed comparison.
        for (const auto& [group, answer] : c.answers)
            EXPECT_EQ(answers[group], answer) << group;
    }

    // A group the template lacks, or a number that cannot name a file, writes nothing.
    for (const char* list : {"20260003 X#1-2=A,B\n", "../20260004 S#1-5=A\n"}) {
        std::ofstream(dir / "bad.txt") << list;
        EXPECT_EQ(RunTool(templ.string() + " " + (dir / "bad.txt").string() + " " + (dir / "bad").string()),
                  1)
            << list;
        EXPECT_FALSE(fs::exists(dir / "bad")) << list;
    }
    // Not reached when an ASSERT fails, so the files of such a run remain.
    fs::remove_all(dir);
}

} // namespace
