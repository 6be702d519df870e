// Makes writes fail as on a full disk, for the tests of writers that must keep the old file.
#pragma once

#include <sys/resource.h>

#include <csignal>

// While alive, no file of this process can grow past a few bytes: writes fail as on a full disk.
class FullDiskSimulation {
public:
    FullDiskSimulation() {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDiskSimulation() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDiskSimulation(const FullDiskSimulation&) = delete;
    FullDiskSimulation& operator=(const FullDiskSimulation&) = delete;

private:
    rlimit old_{};
    void (*previousHandler_)(int) = nullptr;
};
