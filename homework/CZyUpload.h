// One upload task of the homework queue: a student whose card and question images wait to be sent.
// A task is a small INI file (section "Upload") in the waiting ("upload/task") or failed
// ("upload/faild") folder under the picture root, both shared by every class and question set, or
// in the success folder of its own question set; the folder it lies in is its state.
//
// Moves write the new copy first and remove the old file only once that copy is on disk, so a task
// that cannot be moved stays where it was (UploadQueue::MoveTask).
#pragma once

#include "common/TT.h"

#include <string>

class CZyUpload {
public:
    // States (uploadzt), which are also the folders: any state other than 0 and 2 is the success
    // folder of the task's question set.
    static constexpr int kWaiting = 0;
    static constexpr int kUploaded = 1;
    static constexpr int kFailed = 2;
    // The task type written into every file.
    static constexpr const char* kType = "kwzy";

    CZyUpload() = default;
    virtual ~CZyUpload() = default;
    CZyUpload(const CZyUpload&) = default;
    CZyUpload& operator=(const CZyUpload&) = default;

    // The folder of that state, created when missing; throws PathError when the set's subject or
    // number cannot name a folder (success folder only).
    std::string GetFolder(int state) const;
    // "njh_kmh_bjh_tth_zwh_pc", without ".ini".
    std::string GetFileName() const;
    // Empty when the term, school, grade and class numbers are not negative, the seat is a decimal
    // number, and the subject, set number, student number and seat can each be a file or folder
    // name; else the text for the first field that cannot be.
    std::string CheckFields() const;

    // 1 written, 0 not (an existing file as it was).
    int Save(int state) const;
    // 1 read, 0 the file cannot be opened (the record as it was). A missing key leaves its field.
    int Load(int state, const std::string& name);
    // 1 removed, 0 the file is not there or cannot be removed.
    int DeleteFile(int state) const;
    // Record the attempt and move the task from the waiting folder to the success or failed folder:
    // 1 moved, 0 the task stays waiting, unchanged on disk.
    int MarkDone();
    int MarkFailed(const std::string& error);
    // Back into the waiting folder from the folder of that state, with the upload time and error
    // cleared and pc and savesj kept: 1 moved, 0 the task stays where it was (or there was none).
    int Requeue(int state);

    TT tt;                // question set and class: xdh, sxh, xxh, njh, bjh, kmh, tth
    int pc = 0;           // the day clock at the save that queued it
    std::string ksh;      // student number
    std::string zwh;      // seat, decimal text
    int zyknum = 0;       // cards of the student at the save
    std::string savesj;   // request time
    std::string uploadsj; // end of the last upload attempt, empty while waiting
    int uploadzt = kWaiting;
    std::string errmsg;

private:
    // The name of the file the record was read from, without ".ini"; empty for a new record. A move
    // takes that very file, whatever name its fields would give it.
    std::string m_file;
    // The path of the record's file in the folder of that state; empty when its name cannot be a file
    // name or the folder cannot be made.
    std::string PathIn(int state) const;
    // Moves the record's file from the folder of one state to that of another, writing it there first.
    bool MoveBetween(int from, int to) const;
};
