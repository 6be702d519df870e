// Rules of the three end-of-run dialogs that need no widget: which command a function key
// stands for, when a save is questioned and with what text, where the focus starts and the
// mark of a batch room run.
#pragma once

#include <string>

// The commands of F2, F3, F4 and F8 in one end-of-run dialog.
struct RunDialogKeys {
    int f2, f3, f4, f8;
};

// The command of a function key, 0 for any other key.
int RunDialogKeyCommand(const RunDialogKeys& keys, int vk);

// A save is questioned when the error images do not account for the images missing.
bool RunSaveNeedsQuestion(int errorImages, int missingImages);
std::string RunSaveQuestion(int errorImages, int missingImages);

// The room run dialog's first focus: "继续扫描-F2" (1002) when examinees are left unrecognised
// beyond the error images, else "保存后扫描-F4" (1024).
int RunDialogFocusId(int unrecognised, int errorImages);

// "OK" once the room's images are all scanned, else empty.
std::string BatchRunMark(int totalScanned, int roomImages);
