// The worker of the progress dialog's rooms mode: asks the server for the next room of the
// user's subject, has the owner screen load it, walks its images, stores and clears it, and
// pauses two seconds whenever no room is waiting, until the dialog's stop flag is set or a room
// cannot be stored. It runs on the dialog's UiWorker, which the dialog owns and joins.
#pragma once

class COmrProgressDlg;

class CBatchOmrThread {
public:
    COmrProgressDlg* m_pDlg = nullptr;
    int Run();

private:
    // Sleeps ms unless a stop is asked for first; a stop during the sleep ends it early.
    void Pause(int ms);
};
