// ambrel apply FILTER A.svg B.svg ... --out-dir DIR: the dialog runs once, on
// the first file it succeeds on; every other file gets the filter's Go with the
// accepted values, as Repeat does, in a worker process of its own: a module's
// globals and the host's random generator belong to one process. The workers
// are forked from the process that ran the dialog, so each starts with the
// loaded modules and the accepted record.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "apps/ambrel/apply.h"
#include "apps/ambrel/files.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/progress.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {
namespace {

// The work of one worker: Go on file `in`, written to `out`. Returns the exit code.
int repeatOn(Session& s, const ApplyOptions& o, const std::string& in, const std::string& out, size_t k) {
    try {
        std::error_code ec;
        if (fs::exists(out) && fs::equivalent(in, out, ec)) throw CliError{out + ": refusing to overwrite the input"};
        s.load(in);
        select(s.doc(), o.select);
        s.host.core().setSeed(o.hasSeed ? o.seed + static_cast<uint32_t>(k) : std::random_device{}());
        s.host.core().setKeepHistory(false);
        const size_t shown = s.host.shownDialogs().size();
        for (int i = 0; i <= o.repeat; ++i) {
            ErrorCode r = s.host.repeatLastFilter();
            if (r != kNoErr) {
                reportDialogs(s.host, shown);
                throw CliError{s.filter(o.filter).title + " failed with code " + codeText(r), kExitFilter};
            }
        }
        Outputs outputs;
        try {
            outputs.stageSvg(out, s.doc(), s.source.get());
        } catch (const CliError&) {
            throw;
        } catch (const std::exception& e) {
            throw CliError{e.what()};
        }
        outputs.commit();
        return kExitOk;
    } catch (const CliError& e) {
        std::cerr << "ambrel: " << in << ": " << e.message << "\n";
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "ambrel: " << in << ": " << e.what() << "\n";
        return kExitInput;
    }
}

}  // namespace

int applyBatch(const std::string& plugins, const ApplyOptions& o, const std::vector<std::string>& files,
               const std::string& outDir, int jobs) {
    if (outDir.empty()) throw CliError{"apply: several inputs need --out-dir DIR", kExitUsage};
    if (!o.out.empty() || o.inPlace) throw CliError{"apply: --out-dir cannot be given with -o or --in-place", kExitUsage};
    if (!o.png.empty()) throw CliError{"apply: --png takes one input, not a batch", kExitUsage};
    if (o.cancel) throw CliError{"apply: --cancel leaves nothing to repeat on a batch", kExitUsage};
    std::map<std::string, std::string> byName;
    std::vector<std::string> outs;
    for (const std::string& f : files) {
        if (f == "-") throw CliError{"apply: a batch reads files, not standard input", kExitUsage};
        const std::string name = fs::path(f).stem().string() + ".svg";
        if (auto [it, fresh] = byName.emplace(name, f); !fresh)
            throw CliError{"apply: " + it->second + " and " + f + " would both be written to " + name, kExitUsage};
        outs.push_back((fs::path(outDir) / name).string());
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir)) throw CliError{outDir + ": cannot create the folder"};

    // The dialog, on the first file it succeeds on; the files before it failed.
    std::vector<int> codes(files.size(), kExitOk);
    std::unique_ptr<Session> s;
    size_t first = 0;
    for (; first < files.size(); ++first) {
        Progress::stage("dialog on " + files[first]);
        s = std::make_unique<Session>(plugins);
        ApplyOptions one = o;
        one.in = files[first];
        one.out = outs[first];
        one.seed = o.seed + static_cast<uint32_t>(first);
        try {
            if (apply(*s, one, std::cerr) == kExitOk) break;
        } catch (const CliError& e) {
            if (e.code == kExitUsage) throw;
            std::cerr << "ambrel: " << files[first] << ": " << e.message << "\n";
            codes[first] = e.code;
        }
    }

    // The rest, one worker each, at most `jobs` at a time.
    std::map<pid_t, size_t> running;
    size_t next = first + 1, done = first + 1;
    auto wait = [&] {
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid <= 0) return;
        auto it = running.find(pid);
        if (it == running.end()) return;
        codes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : kExitFilter;
        if (!WIFEXITED(status)) std::cerr << "ambrel: " << files[it->second] << ": the worker ended abnormally\n";
        running.erase(it);
        ++done;
        Progress::stage(std::to_string(done) + " of " + std::to_string(files.size()) + " files done");
    };
    std::cout.flush();
    std::cerr.flush();
    while (first < files.size() && next < files.size()) {
        while (running.size() >= static_cast<size_t>(jobs)) wait();
        pid_t pid = ::fork();
        if (pid < 0) {
            std::cerr << "ambrel: " << files[next] << ": cannot start a worker\n";
            codes[next++] = kExitInput;
            continue;
        }
        if (pid == 0) {
            Progress::enable(false);
            int code = repeatOn(*s, o, files[next], outs[next], next);
            std::cout.flush();
            std::cerr.flush();
            ::_exit(code);  // no destructors: the modules belong to the parent
        }
        running.emplace(pid, next++);
    }
    while (!running.empty()) wait();

    int failed = 0, worst = kExitOk;
    for (int c : codes)
        if (c != kExitOk) {
            ++failed;
            worst = std::max(worst, c);
        }
    if (failed) {
        std::cerr << "ambrel: " << failed << " of " << files.size() << " files failed\n";
        return worst;
    }
    return kExitOk;
}

}  // namespace amb::ambrel
