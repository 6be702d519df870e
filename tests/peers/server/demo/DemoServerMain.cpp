// The marking-server double as a program: serves a demo data folder on a port of 127.0.0.1 until it
// is interrupted, and appends every request to a log. The folder's format is in README.md here.
//
//   tessal_demo_server <data folder> <port> [<request log>]
//
// The log defaults to requests.log in the data folder.
#include "tests/peers/server/DemoFolder.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <data folder> <port> [<request log>]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int port = 0;
    try {
        port = std::stoi(argv[2]);
    } catch (const std::exception&) {
    }
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "demo server: %s is not a port\n", argv[2]);
        return 2;
    }
    const std::string log = argc == 4 ? argv[3] : (std::filesystem::path(folder) / "requests.log").string();

    // The server's threads inherit the blocked signals, so that only sigwait below sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    peers::DemoFolder demo;
    std::string error;
    if (!demo.Load(folder, error)) {
        std::fprintf(stderr, "demo server: %s\n", error.c_str());
        return 1;
    }
    try {
        peers::ServerOptions options;
        options.appname = demo.appname();
        options.port = port;
        options.requestLog = log;
        peers::MarkingServer server(options);
        demo.Install(server);
        std::printf("demo server: http://127.0.0.1:%d/%s serves %s, requests go to %s\n", port,
                    demo.appname().c_str(), folder.c_str(), log.c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo server: %s\n", e.what());
        return 1;
    }
    return 0;
}
