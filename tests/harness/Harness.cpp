/*
 * Implements the fakes and the fixture that let a test drive the program without a terminal, a
 * real clock or a printer. A Harness moves the process into a fresh directory, the test queues
 * keys, and RunProgram or Run hands the fakes to the code under test. Reading past the last key
 * throws ProgramEnd, which both runners turn into an exit status. The test then looks at the
 * screen, the printer's output and the files.
 */
#include "harness/Harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/Startup.h"
#include "platform/pure/Cp437.h"

namespace kdl::test {

// Splits by byte, so a two-byte extended key such as key::Up has to go through Press.
void FakeConsole::Type(std::string_view text) {
  for (char c : text) keys_.push_back({false, std::string(1, c)});
}

KeyOrPaste FakeConsole::WaitKeyOrPaste() {
  // Called before the check for more keys, so it also sees the last screen when the script has run
  // out, and it may still queue keys.
  if (onWait) onWait(waits);
  if (next_ >= keys_.size()) throw ProgramEnd{ScriptEnded, "key script ended"};
  ++waits;
  return keys_[next_++];
}

std::string FakeConsole::WaitKey() {
  for (;;) {
    KeyOrPaste next = WaitKeyOrPaste();
    if (!next.paste) return next.text;
    ++droppedPastes;
  }
}

// Unlike the waits, an empty queue is no end of the script here: it gives nullopt, and onWait is
// not called.
std::optional<std::string> FakeConsole::PollKey() {
  while (next_ < keys_.size()) {
    ++waits;
    KeyOrPaste next = keys_[next_++];
    if (!next.paste) return next.text;
    ++droppedPastes;
  }
  return std::nullopt;
}

void FakeConsole::Idle() {}

int FakeClock::SecondsOfDay() {
  ++reads;
  int value = now;
  // Wraps at midnight: after 86399 with a step of 1 the next reading is 0.
  now = (now + step) % 86400;
  return value;
}

void RecordingPrinter::OpenDevice() {
  if (offline) {
    ++failures;
    throw PrinterFailure("printer off line");
  }
  ++opens;
  open = true;
}

void RecordingPrinter::BlockStarts() noexcept {
  ++writes;
  blockStart_ = output.size();
}

size_t RecordingPrinter::WriteDevice(std::string_view bytes) {
  if (offline || room == 0) {
    ++failures;
    throw PrinterFailure(offline ? "printer off line" : "no space left");
  }
  if (!failWriting.empty() && bytes.find(failWriting) != std::string_view::npos) {
    // Cleared before throwing, so the same bytes go through when they are sent again.
    failWriting.clear();
    ++failures;
    throw PrinterFailure("printer off line");
  }
  size_t n = bytes.size();
  // With tearAt 10 and 6 bytes held, a write of 8 takes 4; the next write finds 10 held, disarms
  // the tear and throws.
  if (tearAt >= 0) {
    const long long held = static_cast<long long>(output.size());
    if (held >= tearAt) {
      tearAt = -1;
      ++failures;
      throw PrinterFailure("printer off line");
    }
    n = std::min(n, static_cast<size_t>(tearAt - held));
  }
  if (room >= 0) {
    n = std::min(n, static_cast<size_t>(room));
    room -= static_cast<long long>(n);
  }
  output.append(bytes.substr(0, n));
  return n;
}

bool RecordingPrinter::TakeBackBlock() noexcept {
  if (!takesBack) return false;
  // Cuts back to the length noted by BlockStarts, dropping whatever part of the block was taken.
  output.resize(blockStart_);
  return true;
}

Harness::Harness() : io{screen, console, clock, printer, disk} {
  oldDir_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "kdl-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
  dir = pattern;
  // The current directory belongs to the whole process, so harnesses alive together must be
  // destroyed in reverse order.
  std::filesystem::current_path(dir);
}

Harness::~Harness() {
  // Files are closed and the directory is left before it is removed; the error code keeps the file
  // system calls from throwing out of a destructor.
  disk.CloseAll();
  std::error_code ignored;
  std::filesystem::current_path(oldDir_, ignored);
  std::filesystem::remove_all(dir, ignored);
}

// Has a result only through ProgramEnd, so it relies on the program ending by that exception.
// Others pass on to the test.
int Harness::RunProgram() {
  try {
    kdl::RunProgram(program, io);
  } catch (const ProgramEnd& end) {
    report = end.report;
    return end.status;
  }
}

// The report is replaced only by a ProgramEnd; after a plain return it still holds the earlier
// one.
std::optional<int> Harness::Run(const std::function<void(Program&, Platform&)>& operation) {
  returnedToMenu = false;
  try {
    operation(program, io);
  } catch (const ReturnToMenu&) {
    returnedToMenu = true;
  } catch (const ProgramEnd& end) {
    report = end.report;
    return end.status;
  }
  return std::nullopt;
}

// Only queues the keys, so it belongs before RunProgram and before the keys meant for later
// screens.
Harness& Harness::PassOpening(char monitor) {
  Press(" ");
  Press(std::string(1, monitor));
  return *this;
}

std::string Harness::Row(int row) const {
  return Cp437ToUtf8(screen.RowText(row));
}

std::string Harness::Text(int row) const {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Harness::Screen() const {
  std::string all;
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    all += Text(row);
    if (row < TextScreen::Rows) all += '\n';
  }
  return all;
}

// Writes straight to the directory, past the FaultyFiles, so preparing a file sets off no fault
// and adds to no count.
void Harness::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing reads as empty; FileExists tells the two apart.
std::string Harness::ReadFile(const std::string& name) const {
  std::ifstream in(dir + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Harness::FileExists(const std::string& name) const {
  return std::filesystem::exists(dir + "/" + name);
}

// {"A", "1"} gives the six bytes A CR LF 1 CR LF; an empty list gives no bytes.
std::string Records(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string bytes;
  for (const auto& [title, data] : records) bytes += title + "\r\n" + data + "\r\n";
  return bytes;
}

}  // namespace kdl::test
