// An export of four rows, as the scanning screens write one, into a workbook of about 4 MB with
// 40 sheets of text cells: into a new sheet (the first export) and into the export's sheet that a
// first export left (the second export, which also writes the backup sheet). Opening reads the
// container once and only the export's sheet and its backup; the commit reuses what was read.
#include "platform/sheet/Workbook.h"
#include "review/CSheetFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tessal_bench_sheet_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

const std::vector<std::string> kHeader{"考生号", "选择1", "选择2", "选择3"};
const std::vector<std::vector<std::string>> kRows{{"440101001", "A", "B", "C"},
                                                  {"440101002", "A", "C", "D"},
                                                  {"440101003", "B", "B", "A"},
                                                  {"440101004", "D", "", "C"}};

void Export(const std::string& path) {
    CSheetFile sheet(path, "扫描结果", true);
    sheet.BeginTransaction();
    sheet.AddHeaders(kHeader, true);
    for (const auto& row : kRows)
        sheet.AddRow(row, 0);
    if (!sheet.Commit())
        std::abort();
}

// Made once: 40 sheets of 500 rows of 12 cells, and the same after a first export.
const std::string& LargeWorkbook(bool exported) {
    static const std::vector<std::string> paths = [] {
        Workbook book;
        for (int s = 0; s < 40; ++s) {
            WorkbookSheet sheet{"班级" + std::to_string(s + 1), {}};
            for (int r = 0; r < 500; ++r) {
                std::vector<std::string> row{"4401" + std::to_string(s * 1000 + r)};
                for (int c = 1; c < 12; ++c)
                    row.push_back(c % 3 ? std::string(1, static_cast<char>('A' + (r + c) % 4))
                                        : "第" + std::to_string(c) + "题");
                sheet.rows.push_back(std::move(row));
            }
            book.sheets.push_back(std::move(sheet));
        }
        const std::string fresh = (Folder() / "large.xls").string();
        const std::string again = (Folder() / "large-exported.xls").string();
        if (!book.Save(fresh))
            std::abort();
        fs::copy_file(fresh, again);
        Export(again);
        return std::vector<std::string>{fresh, again};
    }();
    return paths[exported ? 1 : 0];
}

// arg: 0 into a new sheet, 1 into the sheet of an earlier export
void BM_ExportFourRows(benchmark::State& state) {
    const std::string& source = LargeWorkbook(state.range(0) != 0);
    const std::string work = (Folder() / "work.xls").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(source, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        Export(work);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(source)) / 1e6;
    state.SetLabel(state.range(0) ? "existing sheet" : "new sheet");
}
BENCHMARK(BM_ExportFourRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Folder());
    return 0;
}
