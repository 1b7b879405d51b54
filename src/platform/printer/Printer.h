// The line printer of 80 columns. Text is code page 437; what reaches the device is UTF-8, each
// line ended by LF, a form feed as character 12. The printer keeps its own column for tab
// columns and inserts no line ends of its own.
//
// A print job (one listing, one schedule) goes through one opening of the device: it is opened
// when the job prints its first piece and closed when the job ends, however it ends (PrintJob).
// Printed text is gathered in memory and written in large blocks, and only ever inside a step
// of the step runner, so that every failed write is met in a protected step:
//  - after each step, a block that has grown to the block size is written (its whole lines;
//    a line still open stays in memory until its line end is printed);
//  - Flush writes everything; a job calls it in its last printing step and in the last
//    printing step before it waits for a key.
// When a step fails, Undo takes back what the step printed, so that its retry prints it once
// more and nothing reaches the device twice: the block keeps the earlier steps' bytes that are
// not written yet and drops the failed step's own. A failed write takes back what the failed
// block had written where the device can (a regular file is cut back); where it cannot (a
// pipe), the retry goes on after the last byte that the device accepted. The device stays open
// through the prompt: closing the last write end of a pipe whose reader has gone would throw
// away the bytes still in it, which a new reader gets while it stays open. The retry opens the
// device again only when it was replaced meanwhile (DeviceReplaced), so that the device that
// now stands under the name is the one written.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kdl {

struct PrinterFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the printer stood when a step began (see Undo).
struct PrinterMark {
  unsigned long long made = 0;  // bytes printed in the job so far
  int col = 1;
};

class Printer {
 public:
  static constexpr size_t DefaultBlockSize = 64 * 1024;

  explicit Printer(size_t blockSize = DefaultBlockSize) : blockSize_(blockSize) {}
  // A device that is still open is closed by the derived class, which owns it.
  virtual ~Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void Print(std::string_view text);
  void PrintNumber(long long n);
  void NewLine();
  // Blanks up to the column, after a line end when the head is already past it.
  void Tab(int col);
  void FormFeed();
  int Col() const { return col_; }

  // Writes everything printed so far; throws PrinterFailure.
  void Flush() { WriteBlock(true); }
  // The job is over: what is printed but not yet written goes out if the device takes it (a
  // line left open gets its line end), and the device is closed. Nothing is reported.
  void EndJob() noexcept;

  // For the step runner. Mark is taken before every step, so it is cheap.
  PrinterMark Mark() const { return {made_, col_}; }
  // A step went through: a full block is written now, inside the step.
  void StepDone() {
    if (block_.size() >= blockSize_) WriteBlock(false);
  }
  // A step failed: what it printed since the mark is taken back.
  void Undo(const PrinterMark& mark) noexcept;

 protected:
  // The device. OpenDevice and WriteDevice throw PrinterFailure when they cannot.
  virtual void OpenDevice() = 0;
  // Writes the start of the bytes (at least one byte) and returns how many it wrote.
  virtual size_t WriteDevice(std::string_view bytes) = 0;
  // Told before each block is written.
  virtual void BlockStarts() noexcept {}
  // After a failed write: takes back all that this block had written, where the device can.
  virtual bool TakeBackBlock() noexcept { return false; }
  // Before the first piece printed after a failed write: whether the open device is no longer
  // the one the printer names (removed, or another put in its place), so it must be opened again.
  virtual bool DeviceReplaced() noexcept { return false; }
  virtual void CloseDevice() noexcept {}
  // From now until the device is closed, a write that would wait fails instead: the job is
  // over and nobody would see the prompt.
  virtual void StopWaiting() noexcept {}
  bool DeviceOpen() const { return open_; }

 private:
  void Made(size_t blockSizeBefore);
  void Opened();
  void WriteBlock(bool all);

  size_t blockSize_;
  std::string block_;  // the printed bytes [delivered_, made_) of the job
  unsigned long long made_ = 0;
  // Bytes the device has taken in this job. Beyond made_ only after a step that had written
  // to a device that cannot take them back failed: its retry then skips what is there.
  unsigned long long delivered_ = 0;
  bool open_ = false;
  bool writeFailed_ = false;  // a write failed since the device was opened
  int col_ = 1;
};

// The printer stand-in: the file PRN in the current directory, opened for appending once a
// job (O_NONBLOCK while opening, so a pipe that nobody reads fails at once instead of hanging;
// cleared once open, so a full pipe blocks). A failed block is cut back from a regular file.
// After a failed write PRN stays open and is opened again only when the name PRN no longer
// leads to the open file (it was removed, or a new file, pipe or link stands there).
//
// A signal that ends the program interrupts a write that waits for a pipe's reader: the
// program then ends through its one exit path.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path = "PRN", size_t blockSize = DefaultBlockSize)
      : Printer(blockSize), path_(std::move(path)) {}
  ~FilePrinter() override { EndJob(); }

 protected:
  void OpenDevice() override;
  size_t WriteDevice(std::string_view bytes) override;
  void BlockStarts() noexcept override;
  bool TakeBackBlock() noexcept override;
  bool DeviceReplaced() noexcept override;
  void CloseDevice() noexcept override;
  void StopWaiting() noexcept override;

 private:
  std::string path_;
  int fd_ = -1;
  bool waits_ = true;  // writes wait for a full pipe
  bool regular_ = false;
  long long blockStart_ = -1;  // the file's length when the block began, -1 when unknown
};

// Ends the printer's job when it goes out of scope: at the end of the operation, at Esc from a
// prompt, at the end of the program.
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}
  ~PrintJob() { printer_.EndJob(); }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

 private:
  Printer& printer_;
};

}  // namespace kdl
