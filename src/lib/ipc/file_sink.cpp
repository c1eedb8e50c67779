/*
 * Writes a byte body to a file through a POSIX descriptor, either pulled chunk by chunk from a
 * ChunkReader or taken whole from memory. Both entry points open the file with
 * create-and-truncate, wrap the descriptor in OpenFile and push bytes through write_all. They call
 * keep() only after every byte has been written. Any earlier return lets OpenFile's destructor
 * close the descriptor and delete a regular file. Failures become Response errors, not exceptions.
 */
#include "ipc/file_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace domusvera::ipc {
namespace {

Response write_failed(int err) {
    // errno can still be 0 when the failing call did not set it; EIO is used then so strerror
    // still gives a reason.
    return Response::error(500, std::string(kWriteFailedPrefix) + std::strerror(err != 0 ? err : EIO));
}

// Closes the descriptor once; removes a half-written regular file unless the write was kept
// (a device or pipe the user pointed at is never removed).
class OpenFile {
public:
    OpenFile(const std::filesystem::path& path, int fd) : m_path(path), m_fd(fd) {
        struct stat info {};
        // Checked once at open; a failed fstat counts as not regular, so such a file is never
        // removed.
        m_regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept && m_regular) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    int fd() const { return m_fd; }
    // Closes and keeps the file; the error number when closing failed.
    int keep() {
        // close can report a deferred write error, so the file counts as kept only when close
        // succeeds. The descriptor is cleared either way so the destructor does not close it
        // again.
        const int result = ::close(m_fd);
        m_fd = -1;
        if (result != 0) return errno != 0 ? errno : EIO;
        m_kept = true;
        return 0;
    }

private:
    std::filesystem::path m_path;
    int m_fd;
    bool m_kept = false;
    bool m_regular = false;
};

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A write interrupted by a signal is retried over the same range.
            if (errno == EINTR) continue;
            return errno;
        }
        // Short writes happen on pipes and devices: advance past what was taken and loop on the
        // rest.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

std::optional<Response> write_streamed(const std::filesystem::path& path, const ChunkReader& read,
                                       std::size_t chunk_size) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return write_failed(errno);
    OpenFile file(path, fd);

    // A chunk_size of 0 still gets one byte, so the reader is never asked for zero bytes, which
    // would read as the end.
    std::vector<char> buffer(std::max<std::size_t>(chunk_size, 1));
    for (;;) {
        const auto got = read(buffer.data(), buffer.size());
        if (!got) return Response::error(400, std::string(kReadFailedText));
        if (*got == 0) break;
        // A count larger than the buffer is clamped to what the buffer holds.
        if (const int err = write_all(file.fd(), buffer.data(), std::min(*got, buffer.size())))
            return write_failed(err);
    }
    if (const int err = file.keep()) return write_failed(err);
    return std::nullopt;
}

std::optional<Response> write_file(const std::filesystem::path& path, std::string_view bytes) {
    // Straight from memory: one write of the whole body, no copy through the buffer.
    errno = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return write_failed(errno);
    OpenFile file(path, fd);
    if (const int err = write_all(file.fd(), bytes.data(), bytes.size())) return write_failed(err);
    if (const int err = file.keep()) return write_failed(err);
    return std::nullopt;
}

}  // namespace domusvera::ipc
