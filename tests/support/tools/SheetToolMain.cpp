// The sheet renderer as a program: prints filled answer sheets of a template for a list of
// examinees, one image per examinee and page, as a scanner would deliver them.
//
//   tessal_sheets <template.mb> <examinee list> <output folder> [--number-group NAME] [--dpi N]
//                 [--box-grey N] [--results FILE]
//
// The examinee list has one examinee per line: the examinee number, then any number of
// GROUP=ANSWERS, separated by blanks or tabs. ANSWERS names the filled cells item by item, items
// separated by "," (an empty item stays blank, "AB" fills two cells), the form in which the
// recognition engine reports a group ("S#1-5=A,B,,D,AC"). The number is filled into the group
// NAME (default KSH) of every page that has it. Empty lines and lines beginning with "#" are
// skipped. Each page is written as <number>_<page>.png, pages counted from 1. --box-grey prints the
// option boxes in that grey (0-255; default a light drop-out grey) instead.
//
// --results FILE also recognises every page written and appends one line per examinee to FILE: the
// number, a tab and the stored result text of its pages ("{1}<result string>{1}{2}...{2}"), as the
// server keeps a scanned examinee's results.
#include "common/CUtils.h"
#include "image/CGxImage.h"
#include "recognition/PageRecord.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Examinee {
    std::string number;
    std::vector<std::pair<std::string, std::vector<std::string>>> answers; // group, items
};

std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        items.push_back(item);
    if (!text.empty() && text.back() == ',')
        items.emplace_back();
    return items;
}

bool ReadList(const fs::path& file, const TMbTemplate& tpl, std::vector<Examinee>& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        std::istringstream words(line);
        Examinee e;
        if (!(words >> e.number) || e.number[0] == '#')
            continue;
        // The number names the output files.
        std::string reason;
        if (!CUtils::IsSafePathComponent(e.number, &reason)) {
            error = where + "examinee number \"" + e.number + "\": " + reason;
            return false;
        }
        for (std::string word; words >> word;) {
            const auto eq = word.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = where + "\"" + word + "\" is not GROUP=ANSWERS";
                return false;
            }
            std::string group = word.substr(0, eq);
            bool known = false;
            for (int p = 0; p < tpl.pageCount && !known; ++p)
                known = tpl.page(p) != nullptr && tpl.page(p)->findGroup(group) != nullptr;
            if (!known) {
                error = where + "the template has no group \"" + group + "\"";
                return false;
            }
            e.answers.emplace_back(std::move(group), SplitItems(word.substr(eq + 1)));
        }
        out.push_back(std::move(e));
    }
    return true;
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s <template.mb> <examinee list> <output folder> [--number-group NAME] [--dpi N] "
                 "[--box-grey N] [--results FILE]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return Usage(argv[0]);
    const fs::path templatePath = argv[1], listPath = argv[2], outDir = argv[3];
    std::string numberGroup = "KSH";
    fs::path resultsPath;
    RenderOptions base;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        if (option == "--number-group") {
            numberGroup = argv[++i];
        } else if (option == "--results") {
            resultsPath = argv[++i];
        } else if (option == "--dpi") {
            try {
                base.dpi = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                return Usage(argv[0]);
            }
            if (base.dpi < 50 || base.dpi > 1200)
                return Usage(argv[0]);
        } else if (option == "--box-grey") {
            try {
                base.boxGrey = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                return Usage(argv[0]);
            }
            if (base.boxGrey < 0 || base.boxGrey > 255)
                return Usage(argv[0]);
        } else {
            return Usage(argv[0]);
        }
    }

    std::unique_ptr<TMbTemplate> tpl;
    try {
        tpl = loadTemplateFile(templatePath);
    } catch (const std::string& text) {
        std::fprintf(stderr, "sheets: %s: %s\n", templatePath.c_str(), text.c_str());
        return 1;
    }
    if (!tpl) {
        std::fprintf(stderr, "sheets: %s: not a template\n", templatePath.c_str());
        return 1;
    }
    std::vector<Examinee> examinees;
    std::string error;
    if (!ReadList(listPath, *tpl, examinees, error)) {
        std::fprintf(stderr, "sheets: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);

    std::ofstream results;
    if (!resultsPath.empty()) {
        results.open(resultsPath, std::ios::binary | std::ios::trunc);
        if (!results) {
            std::fprintf(stderr, "sheets: %s cannot be written\n", resultsPath.c_str());
            return 1;
        }
    }
    for (const Examinee& e : examinees) {
        std::string stored;
        for (int p = 0; p < tpl->pageCount; ++p) {
            const TMbPage* page = tpl->page(p);
            if (page == nullptr)
                continue;
            RenderOptions o = base;
            if (const TOmrGroupDef* g = page->findGroup(numberGroup))
                o.fills = SheetRenderer::fillsForText(*g, e.number);
            for (const auto& [group, items] : e.answers)
                if (const TOmrGroupDef* g = page->findGroup(group))
                    for (const CellFill& f : SheetRenderer::fillsForAnswers(*g, items))
                        o.fills.push_back(f);
            const fs::path file = outDir / (e.number + "_" + std::to_string(p + 1) + ".png");
            const cv::Mat sheet = SheetRenderer::render(*tpl, p, o);
            if (!SheetRenderer::savePng(sheet, file)) {
                std::fprintf(stderr, "sheets: %s cannot be written\n", file.c_str());
                return 1;
            }
            std::printf("%s\n", file.c_str());
            if (results.is_open()) {
                const std::string tag = "{" + std::to_string(p + 1) + "}";
                // Read back from the file, as a screen reads a stored page.
                const auto image = CGxImage::fromFile(file.c_str(), -1);
                const OMR record =
                    image ? RecognizePageRecord(tpl.get(), *image, p + 1, RecognitionOptions()) : OMR();
                stored += tag + record.omrstr + tag;
            }
        }
        if (results.is_open())
            results << e.number << '\t' << stored << '\n';
    }
    if (results.is_open() && !results.flush()) {
        std::fprintf(stderr, "sheets: %s cannot be written\n", resultsPath.c_str());
        return 1;
    }
    return 0;
}
