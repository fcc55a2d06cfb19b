// Time and peak memory of compress_image_file scaling a 6000x4000 JPEG to
// 1920 wide, beside libvips' own vipsthumbnail at the same target size.
// Every measurement runs in a fresh child process, so its peak resident size
// (getrusage through wait4) belongs to that one run alone; the test image is
// made in a child too, since a child's peak includes its parent's size.
//
//   image_bench [runs]          default 5 runs of each
//
// Columns: wall time of the whole process (start-up included), the best of
// them, the call alone as the child timed it, CPU time over all threads, and
// the largest peak resident size; the last line sets the median wall time and
// the largest peak of ours against those of vipsthumbnail.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bridge/image/compress_image.hpp"

extern char** environ;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Run {
    bool ok = false;
    double wall_ms = 0;
    double cpu_ms = 0;
    double peak_mib = 0;
    std::string printed;  // what the child wrote to its standard output
};

// Child mode: one call of the function under test.
int compress_once(const char* input, const char* output) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = qv::bridge::compress_image_file(input, output, qv::bridge::MAX_IMAGE_WIDTH);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
    }
    std::printf("%.1f\n", took.count());
    return 0;
}

// A photo-like test image: smooth structure at several scales plus grain,
// so the JPEG decoder and the filter do realistic work.
bool make_photo(const std::string& path) {
    VipsImage* base = vips_image_new();
    VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(base), 8));
    const bool ok =
        vips_perlin(&t[0], kWidth, kHeight, "cell_size", 400, nullptr) == 0 &&
        vips_perlin(&t[1], kWidth, kHeight, "cell_size", 97, "seed", 7, nullptr) == 0 &&
        vips_perlin(&t[2], kWidth, kHeight, "cell_size", 23, "seed", 11, nullptr) == 0 &&
        vips_bandjoin(t, &t[3], 3, nullptr) == 0 &&
        vips_linear1(t[3], &t[4], 110.0, 128.0, nullptr) == 0 &&
        vips_gaussnoise(&t[5], kWidth, kHeight, "sigma", 6.0, "mean", 0.0, nullptr) == 0 &&
        vips_add(t[4], t[5], &t[6], nullptr) == 0 &&
        vips_cast_uchar(t[6], &t[7], nullptr) == 0 &&
        vips_jpegsave(t[7], path.c_str(), "Q", 90, nullptr) == 0;
    if (!ok) std::fprintf(stderr, "cannot make the test image: %s\n", vips_error_buffer());
    g_object_unref(base);
    return ok;
}

std::string image_size(const std::string& path) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) return "unreadable";
    const std::string size = std::to_string(image->Xsize) + "x" + std::to_string(image->Ysize);
    g_object_unref(image);
    return size;
}

Run measure(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    Run run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(spawned));
        return run;
    }
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;

    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wall_ms = wall.count();
    run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peak_mib = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    return run;
}

double own_peak_mib_now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double wall_ms = 0;
    double peak_mib = 0;
};

Figures report(const char* name, const std::vector<Run>& runs, const std::string& output) {
    std::vector<double> wall, cpu, peak, call;
    for (const auto& run : runs) {
        if (!run.ok) {
            std::printf("%-28s failed\n", name);
            return {};
        }
        wall.push_back(run.wall_ms);
        cpu.push_back(run.cpu_ms);
        peak.push_back(run.peak_mib);
        if (!run.printed.empty()) call.push_back(std::atof(run.printed.c_str()));
    }
    const std::string call_ms = call.empty() ? "-" : std::to_string(static_cast<int>(median(call) + 0.5));
    std::printf("%-28s %9.0f %9.0f %9s %9.0f %10.1f   %s, %ju bytes\n", name, median(wall),
                *std::min_element(wall.begin(), wall.end()), call_ms.c_str(), median(cpu),
                *std::max_element(peak.begin(), peak.end()), image_size(output).c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(output)));
    return {median(wall), *std::max_element(peak.begin(), peak.end())};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--compress-once") return compress_once(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--make-photo") {
        return VIPS_INIT(argv[0]) == 0 && make_photo(argv[2]) ? 0 : 1;
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::string folder = (std::filesystem::temp_directory_path() / "qv-image-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string input = folder + "/photo.jpg";
    const std::string ours = folder + "/ours.jpg";
    const std::string theirs = folder + "/vipsthumbnail.jpg";
    // A child's peak counts the pages it shared with this process before its
    // exec, so this process makes no image itself and stays small.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    if (!measure({self, "--make-photo", input}).ok) return 1;
    const double own_peak_mib = own_peak_mib_now();
    std::vector<Run> our_runs, their_runs;
    bool have_thumbnail = true;
    for (int i = 0; i < runs; ++i) {
        our_runs.push_back(measure({self, "--compress-once", input, ours}));
        if (have_thumbnail) {
            their_runs.push_back(measure({"vipsthumbnail", input, "--size", "1920x", "-o", theirs}));
            have_thumbnail = their_runs.back().ok;
        }
    }

    std::printf("%s: %dx%d JPEG, %ju bytes; %d runs each, one process per run, %u cores\n", input.c_str(), kWidth,
                kHeight, static_cast<uintmax_t>(std::filesystem::file_size(input)), runs,
                std::thread::hardware_concurrency());
    if (VIPS_INIT(argv[0]) != 0) return 1;
    std::printf("peak of this process while it started the runs (a floor for every peak below): %.1f MiB\n",
                own_peak_mib);
    std::printf("%-28s %9s %9s %9s %9s %10s   %s\n", "median of runs", "wall ms", "best ms", "call ms", "cpu ms",
                "peak MiB", "output");
    const Figures our = report("compress_image_file", our_runs, ours);
    if (have_thumbnail) {
        const Figures their = report("vipsthumbnail --size 1920x", their_runs, theirs);
        if (their.wall_ms > 0 && their.peak_mib > 0) {
            std::printf("%-28s %8.2fx %9s %9s %9s %9.2fx\n", "ours / vipsthumbnail", our.wall_ms / their.wall_ms, "",
                        "", "", our.peak_mib / their.peak_mib);
        }
    } else {
        std::printf("vipsthumbnail could not run: it comes with the Debian package libvips-tools\n");
    }

    std::filesystem::remove_all(folder);
    return our_runs.front().ok ? 0 : 1;
}
