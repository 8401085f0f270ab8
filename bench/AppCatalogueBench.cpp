// The installed-app catalogue over a user folder of N entries (1,000 and 10,000) and a system
// folder of 200, watched as the tray app has it: the first read, the read after one entry of
// the user folder changed, a look at rest, and lookups by id. Only the catalogue's public
// interface is used, so bench/catalogue-bench.sh can build this file against an older tree.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/appid/AppCatalogue.h"

namespace {

namespace fs = std::filesystem;

std::string entryText(const std::string& name) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nComment=An application of the bench\nExec=/usr/bin/" +
           name + " %U\nIcon=" + name + "\nStartupWMClass=" + name + "\nCategories=Network;WebBrowser;\n";
}

// Two folders under /tmp, made once per size: `count` entries in the user folder, 200 in the
// system one, all dated a minute back (an entry of the last moment is read on every look).
class Folders {
public:
    explicit Folders(int count) {
        char pattern[] = "/tmp/qb-catalogue-bench-XXXXXX";
        if (::mkdtemp(pattern)) root_ = pattern;
        const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
        for (const auto& [folder, n] : {std::pair{user(), count}, std::pair{system(), 200}}) {
            fs::create_directories(folder);
            for (int i = 0; i < n; ++i) {
                const std::string name = (folder == user() ? "app" : "sys") + std::to_string(i);
                const fs::path file = fs::path(folder) / ("org.example." + name + ".desktop");
                std::ofstream(file) << entryText(name);
                fs::last_write_time(file, before);
            }
            fs::last_write_time(folder, before);
        }
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string user() const { return root_ + "/home/applications"; }
    std::string system() const { return root_ + "/usr/applications"; }
    std::vector<std::string> both() const { return {user(), system()}; }

private:
    std::string root_;
};

Folders& folders(int count) {
    static Folders thousand(1000);
    static Folders tenThousand(10000);
    return count == 1000 ? thousand : tenThousand;
}

void BM_FirstRead(benchmark::State& state) {
    const Folders& at = folders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qb::AppCatalogue catalogue(at.both(), qb::AppCatalogue::Watched{});
        benchmark::DoNotOptimize(catalogue.installed());
    }
}
BENCHMARK(BM_FirstRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One entry of the user folder written anew (its name flips), then the list read.
void BM_ReadAfterOneChange(benchmark::State& state) {
    const Folders& at = folders(static_cast<int>(state.range(0)));
    qb::AppCatalogue catalogue(at.both(), qb::AppCatalogue::Watched{});
    (void)catalogue.installed();
    const fs::path changed = fs::path(at.user()) / "org.example.app7.desktop";
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(changed) << entryText((flip = !flip) ? "renamed7" : "app7");
        state.ResumeTiming();
        benchmark::DoNotOptimize(catalogue.installed());
    }
    std::ofstream(changed) << entryText("app7");
}
BENCHMARK(BM_ReadAfterOneChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LookAtRest(benchmark::State& state) {
    const Folders& at = folders(static_cast<int>(state.range(0)));
    qb::AppCatalogue catalogue(at.both(), qb::AppCatalogue::Watched{});
    (void)catalogue.installed();
    for (auto _ : state) benchmark::DoNotOptimize(catalogue.installed());
}
BENCHMARK(BM_LookAtRest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 100 lookups by id, spread over the list (the last ones included), per iteration.
void BM_HundredLookupsById(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Folders& at = folders(count);
    qb::AppCatalogue catalogue(at.both(), qb::AppCatalogue::Watched{});
    (void)catalogue.installed();
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.push_back("org.example.app" + std::to_string(count - 1 - i * (count / 100)));
    for (auto _ : state) {
        for (const std::string& id : ids) benchmark::DoNotOptimize(catalogue.byId(id));
    }
}
BENCHMARK(BM_HundredLookupsById)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
