// The two exports of COmrDialog: scan results and choice analysis of a room's or site's examinees.
#include "review/COmrDialog.h"

#include "common/CUtils.h"
#include "review/CSheetFile.h"

#include <algorithm>

namespace {

const char* const kNoData = "没有数据需要保存";
const char* const kExported = "导出成功";

// Questions of the column template: its commas plus one.
int QuestionCount(const std::string& columnTemplate) {
    // "A,B,C" has two commas and gives 3. An empty template still counts as one question.
    return static_cast<int>(std::count(columnTemplate.begin(), columnTemplate.end(), ',')) + 1;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return CUtils::ToUpperAscii(a) == CUtils::ToUpperAscii(b);
}

// One commit; a failed one returns the sheet file's reason instead of the success text.
std::string Finish(CSheetFile& sheet) {
    return sheet.Commit() ? kExported : sheet.GetLastError();
}

} // namespace

// Turns the paged answer text into one entry per question, so the index in the list is the
// question number minus one. A closing comma is removed first, and an empty last entry after the
// split, so that the end of the text is not taken for one more question.
std::vector<std::string> COmrDialog::AnswerList(const std::string& kgstr) const {
    std::string joined = CUtils::JoinPageAnswers(kgstr, m_user.km.dtkface);
    if (!joined.empty() && joined.back() == ',')
        joined.pop_back();
    if (joined.empty())
        return {};
    auto answers = CUtils::SplitToList(joined, ",");
    if (answers.back().empty())
        answers.pop_back();
    return answers;
}

std::string COmrDialog::ExportScanResults(const std::string& columnTemplate, std::vector<KS> examinees,
                                          const std::string& fileName) {
    // Returns before a sheet object is made.
    if (examinees.empty())
        return kNoData;
    CSheetFile sheet(fileName, "扫描结果", true);
    sheet.BeginTransaction();
    // One column for the number and one per question of the template, so three questions give four
    // columns.
    std::vector<std::string> header{"考生号"};
    for (int q = 1, n = QuestionCount(columnTemplate); q <= n; ++q)
        header.push_back("选择" + std::to_string(q));
    sheet.AddHeaders(header, true);
    for (const auto& ks : examinees) {
        std::vector<std::string> row{ks.ksh};
        for (auto& answer : AnswerList(ks.kgstr))
            row.push_back(std::move(answer));
        // A row wider than the header is refused by a workbook and left out.
        sheet.AddRow(row, 0, false);
    }
    return Finish(sheet);
}

// Works in two passes. The first lines up each examinee's answers by question and collects the
// options that occur; the second counts every option for every question. The options must be
// complete before the headers are written, since each adds two columns.
std::string COmrDialog::ExportChoiceAnalysis(const std::string& columnTemplate, std::vector<KS> examinees,
                                             const std::string& fileName) {
    if (examinees.empty())
        return kNoData;
    const int n = QuestionCount(columnTemplate);
    std::vector<std::string> options{"A", "B", "C", "D"};
    std::vector<std::vector<std::string>> table;
    for (const auto& ks : examinees) {
        // Sized to the template, so the count below can index every examinee by question.
        // Questions without an answer stay empty, and answers beyond the template are ignored.
        std::vector<std::string> answers(static_cast<std::size_t>(n));
        const auto list = AnswerList(ks.kgstr);
        for (std::size_t q = 0; q < list.size() && q < answers.size(); ++q) {
            answers[q] = list[q];
            // A single space is no option. Any other new answer gets its own columns after A to D,
            // so a multiple choice such as "AB" is an option of its own.
            if (list[q] != " " && std::none_of(options.begin(), options.end(),
                                               [&](const std::string& o) { return EqualNoCase(o, list[q]); }))
                options.push_back(list[q]);
        }
        table.push_back(std::move(answers));
    }

    CSheetFile sheet(fileName, "选择情况分析表", true);
    sheet.BeginTransaction();
    std::vector<std::string> header{"题号"}, titles{" "};
    for (const auto& option : options) {
        // Option A heads the columns "A" and "_A", its count and its share. The four starting
        // options with the question column make nine columns.
        header.insert(header.end(), {option, "_" + option});
        titles.insert(titles.end(), {"选择量", "选择率"});
    }
    sheet.AddHeaders(header, true);
    sheet.AddRow(titles, 0, false);
    // Not zero, because an empty list has returned above. Examinees without answers count too, so
    // the shares of a question can add up to less than 1.
    const double total = static_cast<double>(examinees.size());
    for (int q = 0; q < n; ++q) {
        std::vector<std::string> row{"选择" + std::to_string(q + 1)};
        for (const auto& option : options) {
            // Compares the whole answer, so "AB" does not count towards A or B.
            const auto count = std::count_if(table.begin(), table.end(), [&](const auto& answers) {
                return answers[static_cast<std::size_t>(q)] == option;
            });
            row.push_back(std::to_string(count));
            // A fraction, not a percentage: 3 of 4 examinees give 0.75.
            row.push_back(CUtils::FloatToStr(static_cast<double>(count) / total));
        }
        sheet.AddRow(row, 0, false);
    }
    return Finish(sheet);
}
