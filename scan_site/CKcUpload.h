// One upload task of the exam-site queue: an examinee whose page images wait to be sent, or one
// error image of a scan batch registered with the service centre. A task is a small INI file
// (section "Upload") in the "task", "success" or "faild" folder of the subject's upload folder; the
// folder it lies in is its state. Every site of the subject shares the three folders.
//
// Moves write the new copy first and remove the old file only once that copy is on disk, so a task
// that cannot be moved stays where it was (UploadQueue::MoveTask).
#pragma once

#include <string>

class CKcUpload {
public:
    // Folder kinds; any kind other than 0 and 1 is the failed folder.
    static constexpr int kWaiting = 0;
    static constexpr int kSucceeded = 1;
    static constexpr int kFailed = 2;
    // Upload states (uploadzt).
    static constexpr int kStateWaiting = 0;
    static constexpr int kStateUploaded = 1;
    static constexpr int kStateFailed = 2;
    // File-name types (fnty): an examinee task and an error image of the service centre.
    static constexpr int kExamineeTask = 0;
    static constexpr int kCentreTask = 1;

    CKcUpload() = default;
    virtual ~CKcUpload() = default;
    CKcUpload(const CKcUpload&) = default;
    CKcUpload& operator=(const CKcUpload&) = default;

    // "<pc>_<name part>", without ".ini": the whole ksh for an examinee task; for a centre task the
    // part of ksh before its first "." (unless that "." is the first character).
    std::string GetFileName() const;
    // The examinee number as shown: the whole ksh, or for a centre task the part before its first ".".
    std::string GetDisplayKsh() const;
    // The folder of that kind (created when missing); throws PathError when the subject key cannot
    // name a folder.
    static std::string GetFolder(int testh, const std::string& kmh, int kind);

    // 1 written, 0 not (the file as it was).
    int Save(int testh, const std::string& kmh, int kind) const;
    // 1 read, 0 the file cannot be opened (the record as it was). A missing key leaves its field.
    int Load(int testh, const std::string& kmh, const std::string& fileName, int kind);
    // 1 removed, 0 the file is not there or cannot be removed.
    int DeleteFile(int testh, const std::string& kmh, int kind) const;
    // Record the attempt and move the task from the waiting folder to the success or faild folder:
    // 1 moved, 0 the task stays waiting, unchanged on disk.
    int MarkSucceeded(int testh, const std::string& kmh);
    int MarkFailed(int testh, const std::string& kmh, const std::string& error);
    // Back into the waiting folder from the folder of that kind, with the upload time and error
    // cleared: 1 moved, 0 the task stays where it was (or there was none).
    int Requeue(int testh, const std::string& kmh, int kind);

    int pc = 0;           // upload batch: the day clock at the start of the save that queued it
    std::string ksh;      // examinee number, or image name "." site "." centre text
    std::string savesj;   // request time
    std::string uploadsj; // last upload attempt, empty while waiting
    int uploadzt = kStateWaiting;
    std::string errmsg;
    int fnty = kExamineeTask;

private:
    // The name of the file the record was read from, without ".ini"; empty for a new record. A
    // move takes that very file, whatever name its fields would give it.
    std::string m_file;
    // The path of the record's file (the one it was read from, else the one its fields name) in the
    // folder of that kind; empty when its name cannot be a file name or the folder cannot be made.
    std::string PathIn(int testh, const std::string& kmh, int kind) const;
    // Moves the record's file from the folder of one kind to that of another, writing it there first.
    bool MoveBetween(int testh, const std::string& kmh, int from, int to) const;
};
