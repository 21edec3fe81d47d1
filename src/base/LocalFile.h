#pragma once

// Files on this machine's own file system that a person names as an output: the diagnostics file,
// the pictures of a run, the badge fixture image, the tool modes' JSON files, standard output.
//
// Every output follows one rule: a path that is absent is created; a regular file is replaced; a
// symbolic link is followed to the regular file it names, which is written while the link stays;
// anything else that exists there (a folder, a FIFO, a device node, a socket, a link to one of those
// or to nothing) is refused without being opened for writing, so that nothing a person keeps at the
// path is replaced and a FIFO without a reader cannot hang the program.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>

namespace velmora {

// How an output is put in place. In place: the file is truncated and written (a reader may see it
// half written). Atomically: the bytes go to a file beside the target that is then renamed over it,
// so that a failed write leaves what was there.
enum class OutputWrite { inPlace, atomically };

// Writes `bytes` to `path` (relative paths from the working folder) by the rule above. 0 when every
// byte was written and the file closed; otherwise the errno of the failure (EISDIR for a folder,
// EEXIST for anything else the rule refuses).
int writeLocalFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   OutputWrite how = OutputWrite::inPlace);

// Why writing `path` failed with `error`, worded to follow the path in a message: `the folder
// "/tmp/nodir" does not exist`, `it is a folder`, or the system's own text ("No space left on device").
std::string writeFailureReason(const std::filesystem::path& path, int error);

// Both: nullopt when written, otherwise the reason, which for a refused output says what is there
// ("it is a FIFO, not a regular file").
std::optional<std::string> writeLocalFileOrReason(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes,
                                                  OutputWrite how = OutputWrite::inPlace);

// Why an item of this st_mode is no regular file, worded to follow "it": "is a folder", "is a FIFO,
// not a regular file", "is a device, not a regular file"...
std::string notRegularFileReason(mode_t mode);

// The path as a message names it: absolute, so that a person sees which file was meant.
std::string wholePath(const std::filesystem::path& path);

// A stream buffer that writes to a file descriptor (standard output) and keeps the first write error,
// so that a full disk or a closed pipe is told rather than lost. Write errors need SIGPIPE ignored to
// be seen for a pipe.
class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // Writes what is buffered; then nullopt, or the message for the first write error: `cannot write to
  // standard output ("/tmp/full"): No space left on device` (the path when the descriptor has one).
  std::optional<std::string> finish(std::string_view name);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool flushBuffer();

  int descriptor_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace velmora
