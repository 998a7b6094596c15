/*
 * Reads whole inputs and replaces output files in two steps. Staging finds the real target behind
 * any links, fills a temporary file beside it, sets its mode and syncs it; commit() then renames
 * each one over its target. The list of staged entries ties the two together: an entry with a
 * temporary name is a file still to be renamed or removed, one without is text for standard
 * output.
 */
#include "apps/ambrel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "apps/ambrel/options.h"

namespace fs = std::filesystem;

namespace amb::ambrel {

// A path that cannot be examined passes, as is_directory() with an error code returns false; the
// open that follows reports it.
void refuseDirectory(const std::string& path) {
    std::error_code ec;
    if (path != "-" && fs::is_directory(path, ec)) throw CliError{path + ": is a directory, not an SVG file"};
}

std::string readInput(const std::string& path) {
    if (path == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        return ss.str();
    }
    // Asked first because opening a directory for reading can succeed on some systems and fail
    // only at the read.
    refuseDirectory(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CliError{path + ": cannot open the file (" + std::strerror(errno) + ")"};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

// The file a write to `path` must replace: a symbolic link's target, followed
// to its end, so that the link itself stays.
fs::path writeTarget(const std::string& path) {
    fs::path p(path);
    // The bound ends a circle of links, such as a to b to a, with an error.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return p;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) return p;
        // A relative link counts from the folder of the link: out/l.svg pointing to ../x.svg gives
        // out/../x.svg.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    throw CliError{path + ": too many levels of symbolic links"};
}

// write() may take fewer bytes than asked or be interrupted by a signal, so it goes on with the
// rest. On false, errno still holds the reason.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

Outputs::~Outputs() {
    for (const Staged& s : staged_)
        if (!s.temp.empty()) ::unlink(s.temp.c_str());
}

void Outputs::stage(const std::string& path, std::string_view data) {
    stage(
        path,
        [&](int fd) {
            if (!writeAll(fd, data)) throw CliError{path + ": cannot write the file (" + std::strerror(errno) + ")"};
        },
        [&] { return std::string(data); });
}

void Outputs::stage(const std::string& path, const std::function<void(int fd)>& write,
                    const std::function<std::string()>& whole) {
    if (path == "-") {
        staged_.push_back({path, "", whole()});
        return;
    }
    const fs::path target = writeTarget(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // In the target's own folder, because rename() cannot cross file systems.
    std::string name = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw CliError{path + ": cannot create a file in " + dir.string() + " (" + std::strerror(errno) + ")"};
    // Listed as soon as it exists, so the destructor removes it whatever throws below.
    staged_.push_back({target.string(), name, ""});
    // A replaced file keeps its mode and, where the system allows, its owner; a
    // new one gets the mode the umask leaves.
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not allowed (another user's file): the group alone, else ours.
            if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {}
        }
    } else {
        // The umask can only be read by setting it, so it is put back at once. With 022 the mode
        // is 0644, where mkstemp alone would leave 0600.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    try {
        write(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // After fchown, which can clear the set-user-ID bits; the sync puts the bytes on disk before
    // any rename.
    bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int err = errno;
    // Close can be the first to report a failed write; an earlier error keeps its own errno.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) throw CliError{path + ": cannot write the file (" + std::strerror(err) + ")"};
}

void Outputs::stageSvg(const std::string& path, const host::Document& doc, const host::svg::SvgSource* source) {
    stage(
        path, [&](int fd) { host::svg::writeSvgTo(doc, source, fd, path); },
        [&] { return host::svg::writeSvg(doc, source); });
}

void Outputs::commit() {
    for (Staged& s : staged_) {
        if (s.temp.empty()) {
            std::cout.write(s.data.data(), static_cast<std::streamsize>(s.data.size()));
            std::cout.flush();
            continue;
        }
        if (::rename(s.temp.c_str(), s.target.c_str()) != 0)
            throw CliError{s.target + ": cannot replace the file (" + std::strerror(errno) + ")"};
        // The temporary name is gone after the rename; emptied, it gives the destructor nothing to
        // remove.
        s.temp.clear();
    }
}

}  // namespace amb::ambrel
