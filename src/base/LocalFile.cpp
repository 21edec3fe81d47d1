/*
 * Puts bytes into a local file or onto a descriptor, and turns each failure into an errno plus a
 * sentence. Both file entry points go through writeOutput, which first has outputTarget settle
 * which file is meant, following a link, and then writes that file in place or through a staging
 * file renamed over it. The errno and the reason travel together in a Failure, and each entry
 * point hands back one of the two. DescriptorOutput shares the same write loop but keeps its first
 * error until sync or finish tells it.
 */
#include "base/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <variant>

namespace velmora {

namespace {

struct Failure {
  int error = 0;
  std::string reason;
};

// What the output path leads to: the file to write (a link's regular file) and whether it exists.
struct Target {
  std::filesystem::path file;
  bool exists = false;
  mode_t mode = 0;
};

Failure failureOf(const std::filesystem::path& path, int error) {
  return {error, writeFailureReason(path, error)};
}

Failure refusalOf(mode_t mode, const std::string& what) {
  return {S_ISDIR(mode) ? EISDIR : EEXIST, what + " " + notRegularFileReason(mode)};
}

std::variant<Target, Failure> outputTarget(const std::filesystem::path& path) {
  if (path.empty()) return failureOf(path, ENOENT);
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    // A missing parent folder gives ENOENT here too; the path still passes as absent, and the open
    // that follows fails and tells the missing folder.
    if (errno == ENOENT) return Target{path, false, 0};
    return failureOf(path, errno);
  }
  if (!S_ISLNK(link.st_mode)) {
    if (!S_ISREG(link.st_mode)) return refusalOf(link.st_mode, "it");
    return Target{path, true, link.st_mode};
  }
  std::error_code error;
  // The whole chain of links is resolved here, because a rename onto the link's own path would
  // replace the link instead of the file behind it.
  const std::filesystem::path named = std::filesystem::canonical(path, error);
  struct stat file {};
  if (error || ::stat(named.c_str(), &file) != 0) {
    const std::filesystem::path text = std::filesystem::read_symlink(path, error);
    const std::string to = error ? std::string() : " to \"" + wholePath(path.parent_path() / text) + "\"";
    return Failure{EEXIST, "it is a symbolic link" + to + ", which leads to no file"};
  }
  if (!S_ISREG(file.st_mode))
    return refusalOf(file.st_mode, "it is a symbolic link to \"" + named.string() + "\", which");
  return Target{named, true, file.st_mode};
}

std::optional<Failure> writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is tried again from the same offset. A short write is no error either:
    // if 4096 of 10000 bytes are taken, the next call asks for the other 5904.
    if (n < 0 && errno != EINTR) return Failure{errno, std::strerror(errno)};
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// Writes and closes `fd`, the first failure winning.
std::optional<Failure> writeAndClose(int fd, std::span<const std::uint8_t> bytes) {
  std::optional<Failure> failure = writeAll(fd, bytes);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0 && !failure) failure = Failure{errno, std::strerror(errno)};
  return failure;
}

std::optional<Failure> writeInPlace(const Target& target, std::span<const std::uint8_t> bytes) {
  // Non-blocking and checked again once open: should a FIFO have taken the file's place since it was
  // looked at, the open neither waits for a reader nor writes into it.
  const int fd = ::open(target.file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return failureOf(target.file, errno);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return refusalOf(opened.st_mode, "it");
  }
  // The open has no O_TRUNC, so the old content is dropped here, after fstat has shown a regular
  // file.
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return failureOf(target.file, error);
  }
  return writeAndClose(fd, bytes);
}

std::optional<Failure> writeAtomically(const Target& target, std::span<const std::uint8_t> bytes) {
  // Beside the file, so that the rename stays on one file system; named for this process, so that two
  // writers do not share it.
  std::filesystem::path staging = target.file;
  staging += ".velmora-" + std::to_string(::getpid()) + ".tmp";
  ::unlink(staging.c_str());
  // The unlink above clears a leftover of the same name; O_EXCL then insists on creating the file,
  // so nothing that turned up there in between is written to.
  const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return failureOf(target.file, errno);
  // The file that replaces another keeps its permissions.
  if (target.exists) ::fchmod(fd, target.mode & 07777);
  std::optional<Failure> failure = writeAndClose(fd, bytes);
  if (!failure && ::rename(staging.c_str(), target.file.c_str()) != 0)
    failure = failureOf(target.file, errno);
  // Covers a failed write, close and rename alike, so that no staging file stays behind.
  if (failure) ::unlink(staging.c_str());
  return failure;
}

std::optional<Failure> writeOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                   OutputWrite how) {
  auto target = outputTarget(path);
  if (auto* failure = std::get_if<Failure>(&target)) return *failure;
  const Target& file = std::get<Target>(target);
  return how == OutputWrite::atomically ? writeAtomically(file, bytes) : writeInPlace(file, bytes);
}

}  // namespace

std::string notRegularFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

int writeLocalFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, OutputWrite how) {
  const std::optional<Failure> failure = writeOutput(path, bytes, how);
  return failure ? failure->error : 0;
}

std::string writeFailureReason(const std::filesystem::path& path, int error) {
  // outputTarget gives an empty path the error ENOENT, which the switch would word as a missing
  // folder.
  if (path.empty()) return "the path is empty";
  switch (error) {
    case ENOENT:
      return "the folder \"" + wholePath(std::filesystem::path(wholePath(path)).parent_path()) +
             "\" does not exist";
    case EISDIR:
      return "it is a folder";
    default:
      return std::strerror(error);
  }
}

std::optional<std::string> writeLocalFileOrReason(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes, OutputWrite how) {
  if (std::optional<Failure> failure = writeOutput(path, bytes, how)) return std::move(failure->reason);
  return std::nullopt;
}

std::string wholePath(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return (absolute.empty() ? path : absolute).string();
}

// Standard output.

DescriptorOutput::~DescriptorOutput() {
  flushBuffer();
}

bool DescriptorOutput::flushBuffer() {
  if (buffer_.empty()) return error_ == 0;
  // After a failure nothing more is written: the first error is the one that is told.
  if (error_ == 0) {
    if (auto failure = writeAll(
            descriptor_, std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size())))
      error_ = failure->error;
  }
  // Emptied after a failure as well, so text sent to a broken output does not pile up in memory.
  buffer_.clear();
  return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char character = traits_type::to_char_type(c);
  xsputn(&character, 1);
  return c;
}

// Reports every character as taken even after a write error; the error comes out at the next sync
// or finish.
std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  buffer_.append(text, static_cast<std::size_t>(count));
  if (buffer_.size() >= 8192) flushBuffer();
  return count;
}

int DescriptorOutput::sync() {
  return flushBuffer() ? 0 : -1;
}

std::optional<std::string> DescriptorOutput::finish(std::string_view name) {
  if (flushBuffer()) return std::nullopt;
  std::string where;
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor_);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  // readlink adds no terminating zero, hence the explicit length. A pipe's link text, such as
  // pipe:[123], has no leading slash and is left out.
  if (length > 0 && target[0] == '/')
    where = " (\"" + std::string(target, static_cast<std::size_t>(length)) + "\")";
  return "cannot write to " + std::string(name) + where + ": " + std::strerror(error_);
}

}  // namespace velmora
