/*
 * Writes bytes through POSIX calls and puts a failure's errno into words, so callers can use the
 * number or show the reason.
 */
#include "base/LocalFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmora {

int writeLocalFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int failure = 0;
  std::size_t written = 0;
  while (written < bytes.size() && failure == 0) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is tried again; a short write only advances `written`, and the loop
    // sends the rest.
    if (n < 0 && errno != EINTR) failure = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  // Some file systems report a write error only at close, so its result counts, but an earlier
  // failure is kept.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

std::string writeFailureReason(const std::filesystem::path& path, int error) {
  switch (error) {
    case ENOENT:
      // Made absolute first, because the parent of a bare name such as "a.txt" is empty.
      return "the folder \"" + wholePath(std::filesystem::path(wholePath(path)).parent_path()) +
             "\" does not exist";
    case EISDIR:
      return "it is a folder";
    default:
      return std::strerror(error);
  }
}

std::optional<std::string> writeLocalFileOrReason(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
  if (const int error = writeLocalFile(path, bytes)) return writeFailureReason(path, error);
  return std::nullopt;
}

std::string wholePath(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return (absolute.empty() ? path : absolute).string();
}

}  // namespace velmora
