// A demo data folder that the marking-server double answers from: the users that may log in, their
// subjects and template files, the service centre records and the rows of the "/squery"
// statements. The demo server program (demo/) serves one; demo/README.md describes the folder.
//
//   peers::DemoFolder demo;
//   if (!demo.Load(folder, error)) ...
//   peers::MarkingServer server({.appname = demo.appname(), .port = 8080});
//   demo.Install(server);
#pragma once

#include "tests/peers/server/MarkingServer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace peers {

class DemoFolder {
public:
    DemoFolder();
    ~DemoFolder();
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    // Reads server.ini and the query answers. False with a message naming the file when the folder
    // cannot be served (a statement the double does not know, rows of unequal length).
    bool Load(const std::filesystem::path& folder, std::string& error);
    const std::string& appname() const;

    // Scripts "/slogin", "/slogout", "/schangepwd", "/syxxcenter", the room checks "/sgetcheckss"
    // and "/ssavecheckss" and the known statements of "/squery" from the folder. Users, subjects, files and
    // centres are read at each request, so the folder may change while the server runs; changed passwords are
    // kept in memory only.
    void Install(MarkingServer& server) const;

    // For tests that change the data: copies the demo folder `from` into the existing folder `to`,
    // loads the copy and installs it in server (its state stays with the server's scripts).
    static bool InstallCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                            MarkingServer& server, std::string& error);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace peers
