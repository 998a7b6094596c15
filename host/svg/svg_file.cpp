// Writing files: the writer's text (svg_write.cpp) into a file as it is made,
// mending the file's start at the end when the root's declarations turned
// out otherwise; and replacing a file atomically: the data goes to a
// temporary file in the same folder, synced, then renamed over the target,
// so that a failed run leaves the old file or none, never a part. Takes a
// path and the bytes or the document; refuses (SvgError naming the path and
// the system's reason) when the folder cannot take a file or a write, sync or
// rename fails, removing the temporary file.
#include <algorithm>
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
#include "host/svg/writer.h"

namespace amb::host::svg {

namespace {

[[noreturn]] void writeFailed(const std::string& name, int err) {
    throw SvgError(name + ": cannot write the file (" + std::strerror(err) + ")");
}

void writeAll(int fd, std::string_view data, const std::string& name) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            writeFailed(name, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

void readAt(int fd, char* p, size_t n, off_t at, const std::string& name) {
    while (n) {
        const ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) writeFailed(name, r < 0 ? errno : EIO);
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
}

void writeAt(int fd, const char* p, size_t n, off_t at, const std::string& name) {
    while (n) {
        const ssize_t r = ::pwrite(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) writeFailed(name, errno);
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
}

// The writer's pieces straight into the file. A new start of another length
// moves what follows it in the file, a block at a time.
class FileOutput : public SvgOutput {
public:
    FileOutput(int fd, const std::string& name) : fd_(fd), name_(name) {}
    void append(std::string_view bytes) override {
        writeAll(fd_, bytes, name_);
        size_ += bytes.size();
    }
    void replaceStart(size_t oldLength, std::string_view start) override {
        const off_t from = static_cast<off_t>(oldLength), to = static_cast<off_t>(start.size());
        const off_t end = static_cast<off_t>(size_);
        std::vector<char> block(std::min<size_t>(size_ - oldLength, 4u << 20));
        const off_t step = static_cast<off_t>(block.size());
        if (to > from) {  // from the end back, so that nothing is overwritten before it is moved
            for (off_t at = end; at > from;) {
                const off_t n = std::min(step, at - from);
                at -= n;
                readAt(fd_, block.data(), static_cast<size_t>(n), at, name_);
                writeAt(fd_, block.data(), static_cast<size_t>(n), at + (to - from), name_);
            }
        } else if (to < from) {
            for (off_t at = from; at < end;) {
                const off_t n = std::min(step, end - at);
                readAt(fd_, block.data(), static_cast<size_t>(n), at, name_);
                writeAt(fd_, block.data(), static_cast<size_t>(n), at - (from - to), name_);
                at += n;
            }
            if (::ftruncate(fd_, end - (from - to)) != 0) writeFailed(name_, errno);
        }
        writeAt(fd_, start.data(), start.size(), 0, name_);
        size_ = size_ - oldLength + start.size();
        if (::lseek(fd_, static_cast<off_t>(size_), SEEK_SET) < 0) writeFailed(name_, errno);
    }

private:
    int fd_;
    const std::string& name_;
    size_t size_ = 0;
};

// `write` fills the temporary file; it is synced and renamed over `path`.
template <class Fill>
void replaceAtomically(const std::string& path, Fill&& write) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw SvgError(path + ": cannot create a file in " + dir.string() + " (" + std::strerror(errno) + ")");
    try {
        write(fd);
        if (::fsync(fd) != 0) writeFailed(path, errno);
        ::fchmod(fd, 0644);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) writeFailed(path, errno);
        if (::rename(name.data(), path.c_str()) != 0) writeFailed(path, errno);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(name.data());
        throw;
    }
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view data) {
    replaceAtomically(path, [&](int fd) { writeAll(fd, data, path); });
}

void writeSvgTo(const Document& doc, const SvgSource* source, int fd, const std::string& name) {
    FileOutput out(fd, name);
    Writer(doc, source).run(out);
}

void writeSvgFile(const Document& doc, const SvgSource* source, const std::string& path) {
    replaceAtomically(path, [&](int fd) { writeSvgTo(doc, source, fd, path); });
}

}  // namespace amb::host::svg
