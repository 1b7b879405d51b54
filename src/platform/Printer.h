// The line printer of 80 columns. Text is code page 437; what reaches the device is UTF-8, each
// line ended by LF, a form feed as character 12. The printer keeps its own column for tab
// columns and inserts no line ends of its own. Every piece is sent at once, as to a real
// printer, so a failure is met at the piece that failed: Send throws PrinterFailure.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kdl {

struct PrinterFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Printer {
 public:
  virtual ~Printer() = default;

  void Print(std::string_view text);
  void PrintNumber(long long n);
  void NewLine();
  // Blanks up to the column, after a line end when the head is already past it.
  void Tab(int col);
  void FormFeed();
  int Col() const { return col_; }

 protected:
  // Delivers UTF-8 bytes to the device; throws PrinterFailure when it cannot.
  virtual void Send(std::string_view utf8) = 0;

 private:
  int col_ = 1;
};

// The printer stand-in: the file PRN in the current directory, appended to piece by piece.
// Each piece opens, appends and closes, so a PRN that is made writable again after a failure
// is used at once by the retry.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path = "PRN") : path_(std::move(path)) {}

 protected:
  void Send(std::string_view utf8) override;

 private:
  std::string path_;
};

}  // namespace kdl
