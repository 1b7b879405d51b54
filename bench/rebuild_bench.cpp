// Benchmark of the title-file layer, run on demand:
//   rebuild_bench [records] [directory]
// Writes a LIBFIL of `records` records (100,000 by default, about 25 MB) in a scratch directory
// and times, each as the median of several runs:
//  - the floor: `cp` of the file twice (a rebuild reads and writes the file twice), and the same
//    with the second copy flushed to the disk, as the rebuild flushes the new file;
//  - RebuildFromWorkFile after the first record was located (everything is copied to WFL and
//    back), with the time spent flushing the new file to the disk shown apart;
//  - CountCurrentTitles on a CURRFIL of the same records, against one `cp` and `wc -l`.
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
#include "maintenance/CountCurrentTitles.h"
#include "maintenance/LocatedRecord.h"
#include "maintenance/RebuildFromWorkFile.h"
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

class NoKeys : public kdl::Console {
 public:
  std::string WaitKey() override {
    std::fprintf(stderr, "a prompt came up during the benchmark\n");
    std::exit(1);
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}
};

class NoPrinter : public kdl::Printer {
 protected:
  void OpenDevice() override {}
  size_t WriteDevice(std::string_view bytes) override { return bytes.size(); }
};

// The real file calls, with the time spent in fsync added up.
class TimedFiles : public kdl::ForwardingFileSystem {
 public:
  double syncSeconds = 0;

  int Sync(int fd) override {
    auto t0 = Clock::now();
    int result = ForwardingFileSystem::Sync(fd);
    syncSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    return result;
  }
};

std::string Library(int records) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(records) * 260);
  for (int i = 0; i < records; ++i) {
    bytes += "LIBRARY TITLE NUMBER " + std::to_string(i) + "\r\n";
    std::string data = "Starring somebody famous; scenes at 0.15, 1.05 and 1.40; record " +
                       std::to_string(i) + ". ";
    while (data.size() < 200 + static_cast<size_t>(i % 54)) data += "More words about it. ";
    data.resize(200 + static_cast<size_t>(i % 54));
    bytes += data + "\r\n";
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string dir = kdl::bench::EnterWorkDirectory(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  const std::string library = Library(records);
  {
    std::ofstream("LIBFIL.original", std::ios::binary) << library;
    std::ofstream("CURRFIL", std::ios::binary) << library;
  }
  std::printf("%d records, %.1f MB, in %s\n", records, static_cast<double>(library.size()) / 1e6,
              dir.c_str());
  const int runs = 7;

  std::vector<double> spawn, floor, durable, once, wc, rebuild, sync, count;
  Shell("cp LIBFIL.original LIBFIL && cat LIBFIL CURRFIL > /dev/null");
  for (int run = 0; run < runs; ++run) {
    spawn.push_back(Seconds([] { Shell("/bin/true && /bin/true"); }));
    floor.push_back(Seconds([] { Shell("cp LIBFIL.original copy1 && cp copy1 copy2"); }));
    durable.push_back(
        Seconds([] { Shell("cp LIBFIL.original copy1 && cp copy1 copy2 && sync copy2"); }));
    once.push_back(Seconds([] { Shell("cp CURRFIL copy3"); }));
    wc.push_back(Seconds([] { Shell("wc -l CURRFIL > /dev/null"); }));
  }

  for (int run = 0; run < runs; ++run) {
    Shell("cp LIBFIL.original LIBFIL");
    kdl::TextScreen screen;
    NoKeys console;
    kdl::SystemClock clock;
    NoPrinter printer;
    TimedFiles files;
    kdl::Disk disk(files);
    kdl::Platform io{screen, console, clock, printer, disk};
    kdl::Program program;
    program.activeFile = kdl::TitleFile::Library;
    // Locate stopped at the first record.
    disk.Open(kdl::LocatedActiveChannel, "LIBFIL", kdl::OpenMode::Read);
    disk.Open(kdl::LocatedWorkChannel, "WFL", kdl::OpenMode::Write);
    kdl::TitleRecord first = disk.ReadRecord(kdl::LocatedActiveChannel);
    disk.WriteRecord(kdl::LocatedWorkChannel, first);  // Change saves it unchanged
    rebuild.push_back(Seconds([&] { kdl::RebuildFromWorkFile(program, io); }));
    sync.push_back(files.syncSeconds);
    int counted = 0;
    count.push_back(Seconds([&] { counted = kdl::CountCurrentTitles(program, io); }));
    if (counted != records) {
      std::fprintf(stderr, "counted %d records\n", counted);
      return 1;
    }
  }
  Shell("cmp -s LIBFIL LIBFIL.original && cmp -s WFL LIBFIL");

  auto ms = [](double s) { return s * 1000; };
  // The cost of starting the two programs is taken off the floor.
  const double start = Median(spawn);
  const double f = Median(floor) - start, r = Median(rebuild), s = Median(sync), c = Median(count);
  std::printf("starting two programs:      %8.1f ms (taken off the cp figures)\n", ms(start));
  std::printf("floor, cp twice:            %8.1f ms\n", ms(f));
  std::printf("cp twice, then sync copy:   %8.1f ms  (the floor with the new file on the disk)\n",
              ms(Median(durable) - start * 3 / 2));
  std::printf("rebuild through WFL:        %8.1f ms  (%.2f x floor)\n", ms(r), r / f);
  std::printf("  of which fsync:           %8.1f ms\n", ms(s));
  std::printf("  without the fsync:        %8.1f ms  (%.2f x floor)\n", ms(r - s), (r - s) / f);
  const double one = Median(once) - start / 2, lines = Median(wc) - start / 2;
  std::printf("cp once:                    %8.1f ms\n", ms(one));
  std::printf("wc -l:                      %8.1f ms\n", ms(lines));
  std::printf("CountCurrentTitles:         %8.1f ms  (%.2f x cp once, %.2f x wc -l)\n", ms(c),
              c / one, c / lines);
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
