// The registration switches of the command line. There is no object server to register on this
// system: "RegServer" or "UnregServer" right after a "-" or "/" ends the program before any window,
// having registered nothing, so that installers that still pass them see a clean exit. The text
// after the "-" or "/" must be the switch and nothing else, in any letter case; every other text
// after a "-" or "/" is skipped and start-up goes on. Nothing else is read from the command line.
#pragma once

#include <string>

// 1 to go on with start-up, 0 to end the program without a window.
int RegisterComServer(const std::string& commandLine);
// The arguments after the program's name joined by blanks, as one command-line text.
std::string CommandLineText(int argc, const char* const argv[]);
