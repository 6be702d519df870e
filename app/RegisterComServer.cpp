/*
 * Looks for a registration switch in the command line, and joins the program's arguments into such
 * a text.
 */
#include "app/RegisterComServer.h"

#include "common/CUtils.h"

int RegisterComServer(const std::string& commandLine) {
    for (std::size_t at = commandLine.find_first_of("-/"); at != std::string::npos;
         at = commandLine.find_first_of("-/", at + 1)) {
        // Compares everything up to the end of the text, so "/RegServer" gives 0, while
        // "/RegServer /s" matches at neither slash and gives 1.
        const std::string rest = CUtils::ToUpperAscii(commandLine.substr(at + 1));
        if (rest == "UNREGSERVER" || rest == "REGSERVER")
            return 0;
    }
    return 1;
}

std::string CommandLineText(int argc, const char* const argv[]) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}
