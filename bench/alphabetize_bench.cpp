// Benchmark of Alphabetize file on LIBFIL, run on demand:
//   alphabetize_bench [titles-per-letter ...]     (default: 30 300, that is 780 and 7,800 records)
//   alphabetize_bench --long-line MB [CURRFIL|LIBFIL]    (default: 200 MB, LIBFIL)
// For each size a LIBFIL with that many titles under every letter A to Z, in an order far from
// sorted, is alphabetized in a child process of its own (so that its peak memory is its own),
// and the child reports:
//  - the time of the run (median of several), against `LC_ALL=C sort` of the same titles; the
//    run includes flushing the new LIBFIL to the disk before it replaces the old one, so the
//    figure depends on the file system of the scratch directory (TMPDIR, /tmp by default);
//  - the most heap memory held at any moment of a run (every allocation counted), and the peak
//    resident size of the process;
//  - a check that the titles come out in the order `LC_ALL=C sort` gives them.
// With --long-line, the file holds 100 short records and one whose data line is MB megabytes
// long (written by another program: KDL itself writes at most 254 characters), and the child
// reports the most heap held and the peak resident size of one run, which stay far below the
// length of that line, and checks that the line comes out whole, in its place.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "base/Program.h"
#include "maintenance/Alphabetize.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "platform/time/Clock.h"

// Every allocation of the process is counted: the bytes held now and the most held since the
// last reset.
namespace {
std::atomic<size_t> heldBytes{0};
std::atomic<size_t> peakBytes{0};

void* Take(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  size_t now = heldBytes += malloc_usable_size(p);
  size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Give(void* p) {
  if (p == nullptr) return;
  heldBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t size) {
  return Take(size);
}
void* operator new[](size_t size) {
  return Take(size);
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
void operator delete(void* p, size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, size_t) noexcept {
  Give(p);
}

namespace {

using kdl::bench::Clock;
using kdl::bench::Median;
using kdl::bench::Seconds;
using kdl::bench::Shell;

class AnyKey : public kdl::Console {
 public:
  std::string WaitKey() override { return " "; }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}
};

class NoPrinter : public kdl::Printer {
 protected:
  void OpenDevice() override {}
  size_t WriteDevice(std::string_view bytes) override { return bytes.size(); }
};

// Writes LIBFIL.original and the file of its titles, one record at a time: for every number,
// the letters from Z down to A, the number's digits scrambled.
void WriteLibrary(int perLetter) {
  std::ofstream library("LIBFIL.original", std::ios::binary);
  std::ofstream titles("titles", std::ios::binary);
  for (int i = 0; i < perLetter; ++i) {
    const unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) % 1000003u;
    for (char letter = 'Z'; letter >= 'A'; --letter) {
      const std::string title = std::string(1, letter) + "TITLE " + std::to_string(scrambled) +
                                " PART " + std::to_string(i % 7);
      std::string data = "Starring somebody famous; scenes at 0.15, 1.05 and 1.40. ";
      while (data.size() < 120 + static_cast<size_t>(i % 100)) data += "More words about it. ";
      library << title << "\r\n" << data << "\r\n";
      titles << title << "\n";
    }
  }
}

// One size, in a child process of its own.
int Measure(int perLetter) {
  const int records = perLetter * 26;
  WriteLibrary(perLetter);
  const int runs = 5;
  std::vector<double> spawn, sort, alphabetize;
  size_t peak = 0;
  for (int run = 0; run < runs; ++run) {
    spawn.push_back(Seconds([] { Shell("/bin/true"); }));
    sort.push_back(Seconds([] { Shell("LC_ALL=C sort titles -o titles.sorted"); }));
    Shell("cp LIBFIL.original LIBFIL");
    kdl::TextScreen screen;
    AnyKey console;
    kdl::SystemClock clock;
    NoPrinter printer;
    kdl::Disk disk;
    kdl::Platform io{screen, console, clock, printer, disk};
    kdl::Program program;
    program.activeFile = kdl::TitleFile::Library;
    const size_t before = heldBytes;
    peakBytes = before;
    alphabetize.push_back(Seconds([&] { kdl::AlphabetizeFile(program, io); }));
    peak = std::max(peak, peakBytes - before);
  }
  // The titles of the result, in file order, against the order sort gives them.
  Shell("awk 'NR % 2 == 1' LIBFIL | tr -d '\\r' > titles.alphabetized");
  Shell("cmp -s titles.alphabetized titles.sorted");
  Shell("cmp -s LIBFIL WFL");

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const double start = Median(spawn), s = Median(sort) - start, a = Median(alphabetize);
  auto ms = [](double x) { return x * 1000; };
  std::printf("%5d records (%d per letter), in %s:\n", records, perLetter,
              std::filesystem::current_path().c_str());
  std::printf("  LC_ALL=C sort of the titles: %8.1f ms (the start of the program taken off)\n",
              ms(s));
  std::printf("  Alphabetize file:            %8.1f ms (%.1f x sort)\n", ms(a), a / s);
  std::printf("  most heap held during a run: %8.1f KB\n", static_cast<double>(peak) / 1024);
  std::printf("  peak resident size:          %8.1f MB (the whole process)\n",
              static_cast<double>(usage.ru_maxrss) / 1024);
  std::printf("  titles in the order of LC_ALL=C sort: yes\n");
  return 0;
}

// The file of --long-line: 100 short records in reverse order, the long one among them, written
// a megabyte at a time; and the same records sorted, with the long one in its place.
void WriteLongLineFile(const std::string& name, long long megabytes) {
  const std::string piece(1 << 20, 'x');
  auto write = [&](std::ofstream& out, bool sorted) {
    for (int n = 0; n < 100; ++n) {
      const int i = sorted ? n : 99 - n;
      out << "TITLE " << (i < 10 ? "0" : "") << i << "\r\n";
      if (i == 50) {
        for (long long m = 0; m < megabytes; ++m) out.write(piece.data(), piece.size());
        out << "\r\n";
      } else {
        out << " 5" << (10 + i % 20) << "2000\r\n";
      }
    }
  };
  std::ofstream unsorted(name, std::ios::binary);
  write(unsorted, false);
  std::ofstream sorted(name + ".sorted", std::ios::binary);
  write(sorted, true);
}

int MeasureLongLine(long long megabytes, const std::string& name) {
  WriteLongLineFile(name, megabytes);
  kdl::TextScreen screen;
  AnyKey console;
  kdl::SystemClock clock;
  NoPrinter printer;
  kdl::Disk disk;
  kdl::Platform io{screen, console, clock, printer, disk};
  kdl::Program program;
  program.activeFile = name == "CURRFIL" ? kdl::TitleFile::Current : kdl::TitleFile::Library;
  const size_t before = heldBytes;
  peakBytes = before;
  const double seconds = Seconds([&] { kdl::AlphabetizeFile(program, io); });
  const size_t peak = peakBytes - before;
  Shell("cmp -s " + name + " " + name + ".sorted");
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s of 101 records, one with a data line of %lld MB, in %s:\n", name.c_str(),
              megabytes, std::filesystem::current_path().c_str());
  std::printf("  Alphabetize file:            %8.1f ms\n", seconds * 1000);
  std::printf("  most heap held during a run: %8.1f MB\n",
              static_cast<double>(peak) / (1024 * 1024));
  std::printf("  peak resident size:          %8.1f MB (the whole process)\n",
              static_cast<double>(usage.ru_maxrss) / 1024);
  std::printf("  the file sorted, the long line whole: yes\n");
  return 0;
}

// Runs the measure in a child process of its own, in a scratch directory.
int InChild(const std::function<int()>& measure) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kdl-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) _exit(1);
    std::filesystem::current_path(pattern);
    int status = measure();
    std::fflush(stdout);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--long-line") {
    const long long megabytes = argc >= 3 ? std::atoll(argv[2]) : 200;
    const std::string name = argc >= 4 ? argv[3] : "LIBFIL";
    if (megabytes < 1 || (name != "CURRFIL" && name != "LIBFIL")) {
      std::fprintf(stderr, "usage: alphabetize_bench --long-line MB [CURRFIL|LIBFIL]\n");
      return 1;
    }
    return InChild([&] { return MeasureLongLine(megabytes, name); });
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {30, 300};
  for (int perLetter : sizes) {
    if (perLetter < 1 || perLetter > kdl::LetterGroupCapacity) {
      std::fprintf(stderr, "titles per letter: 1 to %d\n", kdl::LetterGroupCapacity);
      return 1;
    }
    if (InChild([perLetter] { return Measure(perLetter); }) != 0) return 1;
  }
  return 0;
}
