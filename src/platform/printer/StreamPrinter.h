// The printer for a run on the command line: what the printer receives (UTF-8, LF line ends,
// form feeds) goes to a stream, standard output as a rule, gathered into large blocks. Unlike
// the printer file it is never reopened or cut back: a stream that cannot be written is a
// printer failure with no retry (the unattended run ends with it).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/printer/Printer.h"

namespace kdl {

class StreamPrinter : public Printer {
 public:
  explicit StreamPrinter(std::ostream& out, std::string name = "standard output")
      : out_(out), name_(std::move(name)) {}
  ~StreamPrinter() override { EndJob(); }
  // Flush (of Printer) writes what is gathered; it throws PrinterFailure when the stream fails.

  // True once a write failed because the stream is a pipe whose reader has gone (`| head`).
  bool ReaderGone() const { return readerGone_; }

 protected:
  void OpenDevice() override {}
  size_t WriteDevice(std::string_view utf8) override;

 private:
  std::ostream& out_;
  std::string name_;
  bool readerGone_ = false;
};

// What became of a write to a stream.
struct StreamWrite {
  std::string failure;      // empty when the bytes went out, else what went wrong
                            // ("cannot write standard output: No space left on device")
  bool readerGone = false;  // the stream is a pipe whose reader has gone (EPIPE)
};

// Writes the bytes and flushes the stream. SIGPIPE must be ignored for a pipe whose reader has
// gone to be told (IgnoreWriteSignals, platform/Unattended.h).
StreamWrite WriteToStream(std::ostream& out, std::string_view bytes, std::string_view name);

}  // namespace kdl
