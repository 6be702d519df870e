/*
 * Keeps the record of a batch as an ini file in the site's db folder and hands out new batch
 * numbers from a counter file beside it. NewBatch moves the counter on and then saves a fresh
 * record; LoadAll takes the counter as an upper limit and loads the records found on disk. Init
 * sets the identity from which Load, Save and the image counts find their files, so it has to run
 * before them. A PathError from building a folder is turned into a failed, empty or zero result.
 */
#include "common/CPc.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

const char kSection[] = "Content";
const char kCounter[] = "pc";

// Has no extension; code that looks at the disk directly adds ".ini" itself. LoadAll takes these
// names apart again, so the prefix must change in both places.
std::string BatchFileName(int pch) {
    return "pc_" + CUtils::IntToStr(pch);
}

// Batches are handed out one at a time within the program.
std::mutex g_newBatchMutex;

} // namespace

std::string CPc::DbFolder(int testh, const std::string& subject, int site) {
    return CParam::GetSiteDbDir(testh, subject, site);
}

// Leaves sss, kssj and jssj alone, so a reused object keeps its old texts; the callers here start
// from a new CPc.
void CPc::Init(int testhValue, const std::string& subjectValue, int siteValue, int pchValue) {
    testh = testhValue;
    subject = subjectValue;
    site = siteValue;
    pch = pchValue;
    tps = 0;
    cws = 0;
    upload_error = 0;
}

bool CPc::Locate(CIniFile& ini) const {
    try {
        ini.SetFolder(DbFolder(testh, subject, site));
    } catch (const PathError&) {
        return false; // a subject code that cannot name a folder has no batches
    }
    ini.SetFileName(BatchFileName(pch));
    return true;
}

int CPc::Load() {
    CIniFile ini;
    if (!Locate(ini) || !ini.OpenRead())
        return 0;
    ini.ReadInt(kSection, "pch", pch);
    ini.ReadInt(kSection, "tps", tps);
    ini.ReadInt(kSection, "cws", cws);
    ini.ReadString(kSection, "sss", sss);
    ini.ReadString(kSection, "kssj", kssj);
    ini.ReadString(kSection, "jssj", jssj);
    ini.ReadInt(kSection, "upload_error", upload_error);
    ini.Close();
    return 1;
}

// With flag 0 the upload_error on disk wins over the one in memory; any other flag writes the
// value in memory, which is how a mark can be set or cleared. Returns 0 if the file cannot be
// located or opened, otherwise the result of Close.
int CPc::Save(int flag) {
    CIniFile ini;
    if (!Locate(ini))
        return 0;
    // Never undo an upload mark that another save has written since this record was read.
    if (flag == 0 && ini.OpenRead()) {
        ini.ReadInt(kSection, "upload_error", upload_error);
        ini.Close();
    }
    if (!ini.OpenWrite())
        return 0;
    ini.WriteSection(kSection);
    ini.WriteInt("pch", pch);
    ini.WriteInt("tps", tps);
    ini.WriteInt("cws", cws);
    ini.WriteString("sss", sss);
    ini.WriteString("kssj", kssj);
    ini.WriteString("jssj", jssj);
    ini.WriteInt("upload_error", upload_error);
    return ini.Close();
}

std::optional<CPc> CPc::NewBatch(int testh, const std::string& subject, int site, std::string& error) {
    // Held until return, so two threads cannot read the same counter value and receive the same
    // number.
    std::lock_guard lock(g_newBatchMutex);
    std::string folder;
    try {
        folder = DbFolder(testh, subject, site);
    } catch (const PathError& e) {
        error = e.what();
        return std::nullopt;
    }
    CIniFile counter;
    counter.SetFolder(folder);
    counter.SetFileName(kCounter);
    int curpch = 1;
    if (counter.OpenRead()) {
        // The counter holds the last number given out, hence the increment after reading: 7 on
        // disk gives 8. Without a counter file the first batch is 1.
        counter.ReadInt(kSection, "curpch", curpch);
        counter.Close();
        ++curpch;
    }
    // A counter that was lost or set back must not hand out a batch that exists.
    std::error_code ec;
    // If the counter leads to 8 but pc_8.ini and pc_9.ini exist, 10 is used. With the error_code
    // overload a failed lookup counts as "not there" and ends the loop instead of throwing.
    while (std::filesystem::exists(folder + "/" + BatchFileName(curpch) + ".ini", ec))
        ++curpch;

    // The number counts as handed out once the counter holds it; only then is the batch file written.
    std::string now = CParam::GetNowText();
    if (!counter.OpenWrite()) {
        error = "无法保存批次计数文件:" + counter.GetFullPath();
        return std::nullopt;
    }
    counter.WriteSection(kSection);
    counter.WriteInt("curpch", curpch);
    counter.WriteString("sj", now);
    if (!counter.Close()) {
        error = "无法保存批次计数文件:" + counter.GetFullPath();
        return std::nullopt;
    }

    CPc batch;
    batch.Init(testh, subject, site, curpch);
    batch.kssj = now;
    // On failure the counter has already moved on, so this number is skipped by the next call, not
    // given out again.
    if (!batch.SaveKeepUploadError()) {
        error = "无法保存批次文件:" + folder + "/" + BatchFileName(curpch) + ".ini";
        return std::nullopt;
    }
    return batch;
}

std::vector<CPc> CPc::LoadAll(int testh, const std::string& subject, int site) {
    std::vector<CPc> batches;
    std::string folder;
    try {
        folder = DbFolder(testh, subject, site);
    } catch (const PathError&) {
        return batches;
    }
    CIniFile counter;
    counter.SetFolder(folder);
    counter.SetFileName(kCounter);
    if (!counter.OpenRead())
        return batches;
    // Stays 0 if the file has no value to read, and the range test below then accepts no batch.
    int curpch = 0;
    counter.ReadInt(kSection, "curpch", curpch);
    counter.Close();
    // The batch files that exist, up to the counter; a damaged counter costs no walk over numbers that
    // have no file.
    std::vector<int> numbers;
    for (const std::string& name : CUtils::ListFiles(folder, ".ini")) {
        const std::string head = "pc_";
        std::string digits = name.substr(0, name.size() - 4);
        if (digits.compare(0, head.size(), head) != 0)
            continue;
        digits.erase(0, head.size());
        // Only names that BatchFileName itself would produce pass: "pc_07.ini" is dropped because
        // 7 turns back into "7", not "07". This also keeps one number from being listed twice.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits != CUtils::IntToStr(CUtils::ToInt(digits)))
            continue;
        int n = CUtils::ToInt(digits);
        if (n >= 1 && n <= curpch)
            numbers.push_back(n);
    }
    // Sorted as numbers, so batch 2 comes before batch 10; by file name it would be the other way
    // round.
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers) {
        CPc batch;
        batch.Init(testh, subject, site, n);
        // A record that cannot be opened is left out, and the rest are still returned.
        if (batch.Load())
            batches.push_back(batch);
    }
    return batches;
}

// Counts files of the TYPE extension only. Asking for the error folder creates it if missing, so a
// count can add empty folders.
int CPc::CountErrorImages() const {
    try {
        return static_cast<int>(
            CUtils::ListFiles(CParam::GetBatchErrorDir(testh, subject, site, pch), CParam::TYPE.get())
                .size());
    } catch (const PathError&) {
        return 0;
    }
}

int CPc::CountImages() const {
    try {
        const std::string type = CParam::TYPE.get();
        // Sums the scan, backup and error folders: 10, 4 and 1 files give 15. An image present in
        // two of them counts twice.
        return static_cast<int>(
                   CUtils::ListFiles(CParam::GetBatchScanDir(testh, subject, site, pch), type).size() +
                   CUtils::ListFiles(CParam::GetBatchBackupDir(testh, subject, site, pch), type).size()) +
               CountErrorImages();
    } catch (const PathError&) {
        return 0;
    }
}
