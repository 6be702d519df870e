// The first page of a scanning run against the pages after it, in a process of its
// own: loads the template as a screen does, then recognises the same decoded page
// (in kept page storage, as a decoded page arrives)
// ten times and prints the processor time and minor faults of each, and the first
// page's time over the tenth's. The page is rendered by a
// separate run of this program (with --render) so that rendering warms nothing.
//   bench_first_page --render <dpi> <skew tenths> <page.png>
//   taskset -c 2 bench_first_page <dpi> <skew tenths> <page.png>
#include "bench/BenchSheets.h"
#include "image/CGxImage.h"
#include "recognition/TMbTemplate.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <ctime>

#include <string>
#include <sys/resource.h>

namespace {

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const bool render = argc == 5 && std::string(argv[1]) == "--render";
    if (argc != 4 && !render) {
        std::fprintf(stderr, "usage: %s [--render] <dpi> <skew tenths> <page.png>\n", argv[0]);
        return 2;
    }
    const int dpi = std::stoi(argv[render ? 2 : 1]);
    const int skew = std::stoi(argv[render ? 3 : 2]);
    const std::string file = argv[render ? 4 : 3];
    if (render)
        return cv::imwrite(file, benchSheet(dpi, skew, true).page) ? 0 : 1;

    const cv::Mat page = cv::imread(file, cv::IMREAD_GRAYSCALE);
    double t = cpuMs();
    auto tpl = loadBenchTemplate(dpi, true);
    std::printf("template %.1f ms\n", cpuMs() - t);
    double first = 0;
    for (int i = 0; i < 10; ++i) {
        auto image = decodedPage(page);
        const long faults = minorFaults();
        t = cpuMs();
        recogniseBenchPage(tpl.get(), std::move(image));
        const double ms = cpuMs() - t;
        std::printf("page %d %.1f ms %ld faults\n", i + 1, ms, minorFaults() - faults);
        if (i == 0)
            first = ms;
        else if (i == 9)
            std::printf("first / tenth %.2f\n", first / ms);
    }
    return 0;
}
