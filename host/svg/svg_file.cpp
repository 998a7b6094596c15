// Replacing a file atomically: the data goes to a temporary file in the
// same folder, synced, then renamed over the target, so that a failed run
// leaves the old file or none, never a part. Takes a path and the bytes;
// refuses (SvgError naming the path and the system's reason) when the folder
// cannot take a file or the write, sync or rename fails, removing the
// temporary file. writeSvgFile is the writer (svg_write.cpp) through it.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/svg/svg_io.h"

namespace amb::host::svg {

void writeFileAtomically(const std::string& path, std::string_view data) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw SvgError(path + ": cannot create a file in " + dir.string() + " (" + std::strerror(errno) + ")");
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left && ok) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    int err = errno;
    if (ok && ::fsync(fd) != 0) { ok = false; err = errno; }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (ok && ::rename(name.data(), path.c_str()) != 0) { ok = false; err = errno; }
    if (!ok) {
        ::unlink(name.data());
        throw SvgError(path + ": cannot write the file (" + std::strerror(err) + ")");
    }
}

void writeSvgFile(const Document& doc, const SvgSource* source, const std::string& path) {
    writeFileAtomically(path, writeSvg(doc, source));
}

}  // namespace amb::host::svg
