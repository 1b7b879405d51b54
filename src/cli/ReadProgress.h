// A progress line on standard error while a large file is read, when standard error is a
// terminal: "KDL import-xmltv: reading FILE: 42%" (or the MiB read of a file of unknown size),
// rewritten in place as it moves on and wiped when the reading ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "platform/files/InputFile.h"

namespace kdl::cli {

class ReadProgress {
 public:
  ReadProgress(Streams& io, InputFile& input, std::string_view command)
      : io_(io), input_(input), command_(command), on_(StandardErrorIsTerminal()) {}
  ~ReadProgress();
  ReadProgress(const ReadProgress&) = delete;
  ReadProgress& operator=(const ReadProgress&) = delete;

  // What the reader calls as it goes; empty when no line is shown.
  std::function<void()> Callback() {
    if (!on_) return {};
    return [this] { Show(); };
  }

 private:
  void Show();

  Streams& io_;
  InputFile& input_;
  std::string_view command_;
  bool on_;
  bool shown_ = false;
  long long last_ = -1;
  size_t width_ = 0;
};

}  // namespace kdl::cli
