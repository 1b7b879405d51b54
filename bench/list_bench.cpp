// Benchmark of List (monitor) and Print (printer), run on demand:
//   list_bench [records] [directory] [list|print]
// Writes a LIBFIL of `records` records (100,000 by default) with titles of 5 to 40 and data
// lines of 40 to 254 characters, and times, each as the median of several runs:
//  - the floor: reading the file once, record by record, through the same channels;
//  - List (monitor), every page pause answered at once;
//  - Print (printer) to a printer that keeps what it is sent in memory, so that the listing's
//    own work is measured;
//  - Print (printer) to the real printer, the file PRN, written in blocks through one opening.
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
#include "listing/ListMonitor.h"
#include "listing/PrintPrinter.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "platform/time/Clock.h"

namespace {

using kdl::bench::Clock;
using kdl::bench::Median;
using kdl::bench::Seconds;
using kdl::bench::Shell;

// Answers every wait with a blank at once.
class AnyKey : public kdl::Console {
 public:
  long waits = 0;
  std::string WaitKey() override {
    ++waits;
    return " ";
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}
};

// Keeps what it is sent, like a printer that is always ready.
class MemoryPrinter : public kdl::Printer {
 public:
  size_t bytes = 0;
  long writes = 0;

 protected:
  void OpenDevice() override {}
  size_t WriteDevice(std::string_view utf8) override {
    bytes += utf8.size();
    ++writes;
    return utf8.size();
  }
};

// Writes the library; returns the number of screen rows its listing writes (a title row and
// one to four data rows per record).
long WriteLibrary(int records) {
  long rows = 0;
  std::ofstream out("LIBFIL", std::ios::binary);
  std::string data;
  for (int i = 0; i < records; ++i) {
    std::string title = "TITLE " + std::to_string(i) + " ";
    title.resize(5 + static_cast<size_t>(i * 7 % 36), 'X');
    data = "Starring somebody famous; scenes at 0.15, 1.05 and 1.40; record " + std::to_string(i) +
           ". ";
    const size_t length = 40 + static_cast<size_t>(i * 37 % 215);
    while (data.size() < length) data += "More words about it. ";
    data.resize(length);
    out << title << "\r\n" << data << "\r\n";
    rows += 2 + static_cast<long>(length > 73 ? (length - 73 + 78) / 79 : 0);
  }
  return rows;
}

struct Run {
  double seconds = 0;
  long waits = 0;
  size_t printed = 0;
  long pieces = 0;
};

Run Listing(void (*operation)(kdl::Program&, kdl::Platform&), kdl::Printer& printer) {
  kdl::TextScreen screen;
  AnyKey console;
  kdl::SystemClock clock;
  kdl::Disk disk;
  kdl::Platform io{screen, console, clock, printer, disk};
  kdl::Program program;
  program.activeFile = kdl::TitleFile::Library;
  Run run;
  run.seconds = Seconds([&] { operation(program, io); });
  run.waits = console.waits;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string dir = kdl::bench::EnterWorkDirectory(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  const long rows = WriteLibrary(records);
  std::printf("%d records, %.1f MB, in %s\n", records,
              static_cast<double>(std::filesystem::file_size("LIBFIL")) / 1e6, dir.c_str());
  const int runs = 5;
  // One listing alone, many times over, for a profiler.
  const std::string only = argc > 3 ? argv[3] : "";
  if (!only.empty()) {
    MemoryPrinter memory;
    for (int run = 0; run < 20; ++run) {
      Listing(only == "print" ? kdl::PrintPrinter : kdl::ListMonitor, memory);
    }
    return 0;
  }

  std::vector<double> read, scroll, list, print, prn;
  long listWaits = 0;
  MemoryPrinter memory;
  for (int run = 0; run < runs; ++run) {
    read.push_back(Seconds([&] {
      kdl::Disk disk;
      kdl::TitleRecord record;
      long n = 0;
      disk.Open(1, "LIBFIL", kdl::OpenMode::Read);
      while (!disk.AtEnd(1)) {
        disk.ReadRecord(1, record);
        ++n;
      }
      disk.CloseAll();
      if (n != records) std::exit(1);
    }));
    // The text screen's own work for the rows a listing writes: one scroll of rows 1 to 24
    // for every row once the screen is full.
    scroll.push_back(Seconds([&] {
      kdl::TextScreen screen;
      screen.Locate(24, 1);
      for (long row = 0; row < rows; ++row) screen.NewLine();
    }));
    kdl::FilePrinter unused;
    Run l = Listing(kdl::ListMonitor, unused);
    list.push_back(l.seconds);
    listWaits = l.waits;
    memory.bytes = 0;
    memory.writes = 0;
    print.push_back(Listing(kdl::PrintPrinter, memory).seconds);
  }
  // The real printer is slow enough for fewer runs.
  for (int run = 0; run < 3; ++run) {
    std::filesystem::remove("PRN");
    kdl::FilePrinter file("PRN");
    prn.push_back(Listing(kdl::PrintPrinter, file).seconds);
  }
  const auto prnBytes = std::filesystem::file_size("PRN");
  if (prnBytes != memory.bytes) {
    std::fprintf(stderr, "PRN holds %zu bytes, the memory printer got %zu\n",
                 static_cast<size_t>(prnBytes), memory.bytes);
    return 1;
  }

  auto ms = [](double s) { return s * 1000; };
  const double r = Median(read), l = Median(list), p = Median(print), f = Median(prn);
  const double s = Median(scroll);
  std::printf("read once:                  %8.1f ms\n", ms(r));
  std::printf("screen scrolls alone:       %8.1f ms  (%ld rows scrolled through rows 1 to 24)\n",
              ms(s), rows);
  std::printf("List (monitor):             %8.1f ms  (%.2f x read; %ld key waits)\n", ms(l), l / r,
              listWaits);
  std::printf("  without the scrolls:      %8.1f ms  (%.2f x read)\n", ms(l - s), (l - s) / r);
  std::printf("Print, printer in memory:   %8.1f ms  (%.2f x read; %ld blocks, %.1f MB)\n", ms(p),
              p / r, memory.writes, static_cast<double>(memory.bytes) / 1e6);
  std::printf("  without the scrolls:      %8.1f ms  (%.2f x read)\n", ms(p - s), (p - s) / r);
  std::printf("Print, printer file PRN:    %8.1f ms  (%.2f x read; %.2f x printer in memory)\n",
              ms(f), f / r, f / p);
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
