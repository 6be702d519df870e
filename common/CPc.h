// One scan batch of an exam site. Batches are numbered 1, 2, 3, ... per exam, subject and site; each
// lives in the file pc_<n>.ini of the site's "db" folder, and pc.ini there counts them (curpch, the last
// number handed out, and sj, when that was). Both files are rewritten whole on every save.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CIniFile;

class CPc {
public:
    CPc() = default;
    virtual ~CPc() = default;
    CPc(const CPc&) = default;
    CPc& operator=(const CPc&) = default;

    // Stores the four and sets tps, cws and upload_error to 0; the texts are left alone.
    void Init(int testh, const std::string& subject, int site, int pch);
    // 1 when the batch file was read, 0 otherwise (record unchanged).
    int Load();
    // 1 when the batch file was written, 0 otherwise (the old file then stays as it was). Flag 0 keeps the
    // upload mark that the file already holds; any other flag writes the record's own.
    int Save(int flag);
    int SaveKeepUploadError() { return Save(0); }

    // Hands out the next batch number of the site and writes its files. No value, and error set, when the
    // counter file or the batch file could not be written; a number is never handed out twice, and an
    // existing batch file is never overwritten by a new batch.
    static std::optional<CPc> NewBatch(int testh, const std::string& subject, int site, std::string& error);
    // The batches of the site whose files exist, by number.
    static std::vector<CPc> LoadAll(int testh, const std::string& subject, int site);

    // Images of the batch (files ending in TYPE) in its scan, backup and error folders; in its error folder.
    int CountImages() const;
    int CountErrorImages() const;

    int testh = 0;
    std::string subject;
    int site = 0;
    int pch = 0;
    int tps = 0;          // images
    int cws = 0;          // error images
    std::string sss;      // related rooms
    std::string kssj;     // start time
    std::string jssj;     // end time
    int upload_error = 0; // 1 once the batch's images are queued for upload

private:
    // Points ini at the batch file; false when the subject code cannot name a folder.
    bool Locate(CIniFile& ini) const;
    static std::string DbFolder(int testh, const std::string& subject, int site);
};
