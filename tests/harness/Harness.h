// The test harness: the program, or one operation, run in-process on a fake platform.
//  - keys are scripted; when the script runs out the run ends cleanly (ScriptEnded status);
//  - the clock moves on by a step each time it is read, so pauses end at once;
//  - the printer records what it is sent and can be made to fail;
//  - files live in a fresh temporary directory that is the current directory for the test.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Program.h"
#include "base/ProgramEnd.h"
#include "harness/FaultyFiles.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "platform/time/Clock.h"

namespace kdl::test {

// The status a run ends with when the key script runs out.
inline constexpr int ScriptEnded = -1;

// Key names for scripts.
namespace key {
inline const std::string Return = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Space = " ";
inline const std::string Backspace = "\b";
inline const std::string Tab = "\t";
inline std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
inline const std::string Up = Extended(72);
inline const std::string Down = Extended(80);
inline const std::string Left = Extended(75);
inline const std::string Right = Extended(77);
inline const std::string Home = Extended(71);
inline const std::string End = Extended(79);
inline const std::string Ins = Extended(82);
inline const std::string Del = Extended(83);
inline const std::string F1 = Extended(59);
}  // namespace key

class FakeConsole : public Console {
 public:
  // Queues keys; each string of Type is one key per character.
  void Press(const std::string& key) { keys_.push_back({false, key}); }
  void Type(std::string_view text);
  // Queues a paste, as the terminal hands it over: its printable characters in code page 437,
  // each line end a blank.
  void Paste(std::string_view text) { keys_.push_back({true, std::string(text)}); }
  // A paste met by WaitKey is dropped (and counted in droppedPastes), as the terminal does.
  std::string WaitKey() override;
  KeyOrPaste WaitKeyOrPaste() override;
  std::optional<std::string> PollKey() override;
  void Idle() override;
  void IdleFor(int ms) override { idledFor.push_back(ms); }
  void Beep() override { ++beeps; }

  int beeps = 0;
  int waits = 0;              // keys and pastes taken
  int droppedPastes = 0;      // pastes that reached a wait for a key
  std::vector<int> idledFor;  // the waits of IdleFor, in milliseconds
  // Called before each key is taken (with the number of keys taken so far), to look at the
  // screen as the user sees it while the program waits.
  std::function<void(int)> onWait;
  size_t Pending() const { return keys_.size() - next_; }

 private:
  std::vector<KeyOrPaste> keys_;
  size_t next_ = 0;
};

class FakeClock : public Clock {
 public:
  int SecondsOfDay() override;
  std::string Date() override { return date; }
  int MillisecondsToNextSecond() override { return msToNextSecond; }
  int now = 10 * 3600;  // 10:00:00
  int step = 1;         // seconds added after every reading
  int reads = 0;
  int msToNextSecond = 1000;
  std::string date = "12-22-2026";
};

// A printer device in memory. It writes at the end of every step that printed a whole line
// (a block size of one byte), so a failing device is met at each printing step, as a line
// printer would be; a larger block size shows what the real printer's blocks do.
class RecordingPrinter : public Printer {
 public:
  explicit RecordingPrinter(size_t blockSize = 1) : Printer(blockSize) {}
  ~RecordingPrinter() override { EndJob(); }

  std::string output;    // everything the device holds, UTF-8
  bool offline = false;  // opening and writing fail while set
  // The device takes this many more bytes, then fails every write (a disk that is full), until
  // room is given again; -1 is no limit.
  long long room = -1;
  // The write that reaches this byte of the output fails once, after writing the bytes before
  // it (a torn write); -1 is none.
  long long tearAt = -1;
  // The first write whose bytes hold this text fails once, writing nothing.
  std::string failWriting;
  // Whether a failed block is taken back, as from a regular file; a pipe keeps what it took.
  bool takesBack = true;
  int opens = 0;     // openings of the device
  int writes = 0;    // blocks begun
  int failures = 0;  // failed openings and writes
  bool open = false;

 protected:
  void OpenDevice() override;
  size_t WriteDevice(std::string_view bytes) override;
  void BlockStarts() noexcept override;
  bool TakeBackBlock() noexcept override;
  void CloseDevice() noexcept override { open = false; }

 private:
  size_t blockStart_ = 0;
};

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs the whole program from start-up until it ends; returns the exit status.
  int RunProgram();
  // Runs one operation on the prepared program state. Returns the exit status when the program
  // ended, or nullopt when the operation returned or went back to the menu (then
  // returnedToMenu tells which).
  std::optional<int> Run(const std::function<void(Program&, Platform&)>& operation);
  bool returnedToMenu = false;
  std::string report;  // of the ProgramEnd that ended the last run

  // Keys.
  Harness& Press(const std::string& k) {
    console.Press(k);
    return *this;
  }
  Harness& Type(std::string_view text) {
    console.Type(text);
    return *this;
  }
  Harness& Paste(std::string_view text) {
    console.Paste(text);
    return *this;
  }
  // The opening screens answered: any key for the first notice page and C (or M).
  Harness& PassOpening(char monitor = 'C');

  // The screen: rows as UTF-8 text (80 characters), trimmed of trailing blanks by Text.
  std::string Row(int row) const;
  std::string Text(int row) const;
  std::string Screen() const;  // all 25 trimmed rows joined by newlines
  Cell At(int row, int col) const { return screen.At(row, col); }
  int beeps() const { return console.beeps; }

  // Files in the test's directory.
  std::string dir;
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

  TextScreen screen;
  FakeConsole console;
  FakeClock clock;
  RecordingPrinter printer;
  FaultyFiles files;  // under the disk: fails chosen file calls when armed
  Disk disk{files};
  Platform io;
  Program program;

 private:
  std::string oldDir_;
};

// Keeps every new state of one row as the screen changes.
// Watches the screen of a harness: a row that flashes by between two waits is seen too.
struct RowHistory : ScreenObserver {
  RowHistory(Harness& harness, int watched) : h(harness), row(watched) {
    h.screen.SetObserver(this);
  }
  ~RowHistory() override { h.screen.SetObserver(nullptr); }
  void ScreenChanged() override {
    std::string text = h.Text(row);
    if (states.empty() || states.back() != text) states.push_back(text);
  }
  bool Saw(const std::string& text) const {
    return std::find(states.begin(), states.end(), text) != states.end();
  }
  Harness& h;
  int row;
  std::vector<std::string> states;
};

// CR LF records: Records({{"TITLE", " data"}, ...}) gives the bytes of a title file.
std::string Records(const std::vector<std::pair<std::string, std::string>>& records);
// Text of n copies of a character.
inline std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

}  // namespace kdl::test
