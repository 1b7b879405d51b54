// Benchmark of the viewing schedule, run on demand:
//   schedule_bench [library entries] [directory] [profile|files]
// The largest schedule the program allows: a CURRFIL of 200 titles with 20 showtimes each over
// dates 01 to 39, and a LIBFIL of 100,000 entries (by default) among which every CURRFIL title
// has one entry, with library texts long enough to break and H.MM times to convert. The
// schedule runs with hard copy, headless: a clock that moves on as it is read (so the pauses
// cost nothing), a console that answers every prompt with Return (so every date, holding more
// than 25 showings, drops the rest), and a printer that keeps what it is sent in memory; then
// once more to the real printer, the file PRN.
//
// Timed, each as the median of several runs: reading both files once, record by record,
// through the same channels (the floor), and the schedule from the Return that starts it to
// the closing prompt.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "base/Program.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "platform/time/Clock.h"
#include "schedule/GenerateSchedule.h"

namespace {

using kdl::bench::Median;

using SteadyClock = std::chrono::steady_clock;

// The setup form's keys (hard copy, dates 01 to 39), then Return for every wait; notes the
// moment the schedule starts and the moment the closing prompt waits.
class ScriptedConsole : public kdl::Console {
 public:
  explicit ScriptedConsole(const kdl::TextScreen& screen) : screen_(screen) {
    const std::string down{'\0', 80}, right{'\0', 77};
    keys_ = {down, down, right, down, "0", "1", "3", "9", "\r"};
  }
  std::string WaitKey() override {
    ++waits;
    if (next_ < keys_.size()) {
      if (next_ + 1 == keys_.size()) started = SteadyClock::now();
      return keys_[next_++];
    }
    if (screen_.RowText(screen_.Row()).find("Press any key to return to menu.") !=
        std::string::npos) {
      closing = SteadyClock::now();
    }
    return "\r";
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}
  long waits = 0;
  SteadyClock::time_point started, closing;

 private:
  const kdl::TextScreen& screen_;
  std::vector<std::string> keys_;
  size_t next_ = 0;
};

class FakeClock : public kdl::Clock {
 public:
  int SecondsOfDay() override { return now_++; }
  std::string Date() override { return "12-22-2026"; }

 private:
  int now_ = 36000;
};

class MemoryPrinter : public kdl::Printer {
 public:
  size_t bytes = 0;
  long writes = 0;
  long lines = 0;

 protected:
  void OpenDevice() override {}
  size_t WriteDevice(std::string_view utf8) override {
    bytes += utf8.size();
    ++writes;
    lines += std::count(utf8.begin(), utf8.end(), '\n');
    return utf8.size();
  }
};

std::string Title(int i) {
  return "TITLE NUMBER " + std::to_string(i) + " OF THE MONTH";
}

void WriteFiles(int entries) {
  // 200 titles, 20 showtimes each: channels of one and two characters, every date 01 to 39.
  std::ofstream current("CURRFIL", std::ios::binary);
  const char* channels[] = {"2", "4", "5", "7", "9", "11", "13", "AB", "CD", "E"};
  for (int t = 0; t < 200; ++t) {
    std::string data;
    for (int s = 0; s < 20; ++s) {
      const int n = t * 20 + s;
      const int date = n % 39 + 1, hour = (n * 7) % 24, minute = (n * 13) % 60;
      char token[16];
      std::snprintf(token, sizeof token, "%s%02d%02d%02d", channels[n % 10], date, hour, minute);
      data += " ";
      data += token;
    }
    current << Title(t) << "\r\n" << data << "\r\n";
  }
  // The library: the 200 titles spread through it, the other entries never matching.
  std::ofstream library("LIBFIL", std::ios::binary);
  const int step = entries / 200;
  for (int i = 0; i < entries; ++i) {
    std::string title, data;
    if (step > 0 && i % step == step / 2 && i / step < 200) {
      title = Title(i / step);
      data =
          "Opening titles, then the chase at 0.25 and the rescue at 1.10; the long quiet "
          "middle at 1.45 gives way to the duel at 2.05 and the end at 2.40, price 3.50.";
    } else {
      title = "LIBRARY ENTRY " + std::to_string(i);
      data = "Starring somebody famous; scenes at 0.15, 1.05 and 1.40; entry " + std::to_string(i) +
             ". More words about it, and more words again.";
    }
    library << title << "\r\n" << data << "\r\n";
  }
}

struct Run {
  double seconds = 0;
  long waits = 0;
};

Run Schedule(kdl::Printer& printer) {
  kdl::TextScreen screen;
  ScriptedConsole console(screen);
  FakeClock clock;
  kdl::Disk disk;
  kdl::Platform io{screen, console, clock, printer, disk};
  kdl::Program program;
  kdl::GenerateSchedule(program, io);
  Run run;
  run.seconds = std::chrono::duration<double>(console.closing - console.started).count();
  run.waits = console.waits;
  if (console.closing < console.started) std::exit(2);
  return run;
}

double ReadBoth() {
  auto t0 = SteadyClock::now();
  kdl::Disk disk;
  kdl::TitleRecord record;
  long n = 0;
  for (const char* name : {"CURRFIL", "LIBFIL"}) {
    disk.Open(1, name, kdl::OpenMode::Read);
    while (!disk.AtEnd(1)) {
      disk.ReadRecord(1, record);
      ++n;
    }
    disk.CloseAll();
  }
  if (n == 0) std::exit(1);
  return std::chrono::duration<double>(SteadyClock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  const bool madeDir = argc <= 2;
  const std::string dir = kdl::bench::EnterWorkDirectory(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  WriteFiles(entries);
  std::printf("CURRFIL 200 titles x 20 showtimes, LIBFIL %d entries (%.1f MB), in %s\n", entries,
              static_cast<double>(std::filesystem::file_size("LIBFIL")) / 1e6, dir.c_str());

  // Only the files, for the benchmark under a pseudo-terminal.
  if (argc > 3 && std::string(argv[3]) == "files") return 0;

  // The schedule alone, many times over, for a profiler.
  if (argc > 3 && std::string(argv[3]) == "profile") {
    for (int run = 0; run < 20; ++run) {
      MemoryPrinter printer;
      Schedule(printer);
    }
    return 0;
  }

  std::vector<double> read, memory;
  struct {
    size_t bytes = 0;
    long lines = 0;
  } lastPrinter;
  long waits = 0;
  for (int run = 0; run < 5; ++run) {
    read.push_back(ReadBoth());
    MemoryPrinter printer;
    Run r = Schedule(printer);
    memory.push_back(r.seconds);
    waits = r.waits;
    lastPrinter = {printer.bytes, printer.lines};
  }
  std::vector<double> prn;
  for (int run = 0; run < 3; ++run) {
    std::filesystem::remove("PRN");
    kdl::FilePrinter file("PRN");
    prn.push_back(Schedule(file).seconds);
  }
  if (std::filesystem::file_size("PRN") != lastPrinter.bytes) {
    std::fprintf(stderr, "PRN holds %zu bytes, the memory printer got %zu\n",
                 static_cast<size_t>(std::filesystem::file_size("PRN")), lastPrinter.bytes);
    return 1;
  }

  auto ms = [](double s) { return s * 1000; };
  const double r = Median(read), m = Median(memory), f = Median(prn);
  std::printf("read both files once:          %8.1f ms\n", ms(r));
  std::printf(
      "schedule, printer in memory:   %8.1f ms  (%.2f x read; %ld printed lines, "
      "%.1f MB, %ld key waits)\n",
      ms(m), m / r, lastPrinter.lines, static_cast<double>(lastPrinter.bytes) / 1e6, waits);
  std::printf("schedule, printer file PRN:    %8.1f ms  (%.2f x read; %.2f x printer in memory)\n",
              ms(f), f / r, f / m);
  if (madeDir) {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
  }
  return 0;
}
