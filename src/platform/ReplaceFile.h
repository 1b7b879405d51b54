// A whole file written so that a reader never sees half of it: the bytes go to a new file
// beside it, which is flushed to the disk and renamed over the named one in one step.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kdl {

struct ReplaceFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes `bytes` as the file `path` (created, or replaced keeping its permissions; a new file
// gets 0666 less the umask). A symbolic link is followed: its target is replaced. On failure the
// file is as it was, the new one is removed, and ReplaceFailure says what the system said.
// A FIFO or a device (or a link to one), such as /dev/stdout or /dev/null, is not replaced but
// written straight, as a shell's redirection would.
void ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace kdl
