// KDL: keeps a month's TV titles and a library of notes, and prints a viewing schedule.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/Startup.h"
#include "base/Program.h"
#include "base/ProgramEnd.h"
#include "cli/CommandLine.h"
#include "platform/Platform.h"
#include "platform/Unattended.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/Disk.h"
#include "platform/files/MonthFile.h"
#include "platform/printer/Printer.h"
#include "platform/pure/TextScreen.h"
#include "platform/terminal/StandardStreams.h"
#include "platform/terminal/Terminal.h"
#include "platform/time/Clock.h"

int main(int argc, char** argv) {
  kdl::HoldClosedStandardStreams();
  std::setlocale(LC_ALL, "");
  // Any argument is for the command line (a subcommand, --help, --version), which runs
  // without a terminal; KDL alone is the full-screen program.
  if (argc > 1) {
    kdl::cli::Streams io{std::cout, std::cerr};
    const int status = kdl::cli::RunCommandLine(argc, argv, io);
    if (status == kdl::cli::ExitReaderGone) kdl::EndByBrokenPipe();
    std::cout.flush();
    if (!std::cout) {
      // A subcommand that failed has said why already.
      if (status != kdl::cli::ExitDone) return status;
      std::cerr << "KDL: standard output could not be written\n";
      return kdl::cli::ExitFailed;
    }
    return status;
  }
  if (!kdl::StandardStreamsAreTerminal()) {
    std::fprintf(stderr,
                 "KDL: standard input and output must be a terminal (the subcommands need none: "
                 "see KDL --help).\n");
    return kdl::ExitNoTerminal;
  }

  // One KDL per directory; taken before the terminal is set up, so a refusal is a plain line.
  // Where no lock file can be made (a directory this user may not write) KDL runs without it;
  // a KDL.LCK that cannot be the lock (a planted link, say) keeps it from starting.
  kdl::DirectoryLock lock;
  switch (lock.Take()) {
    case kdl::DirectoryLock::Outcome::Busy:
      std::fprintf(stderr, "%s\n", lock.Message().c_str());
      return kdl::ExitLocked;
    case kdl::DirectoryLock::Outcome::Unusable:
      std::fprintf(stderr, "KDL: %s\n", lock.Message().c_str());
      return kdl::ExitLocked;
    case kdl::DirectoryLock::Outcome::Taken:
    case kdl::DirectoryLock::Outcome::Unavailable:
      break;
  }
  // A rewrite of CURRFIL and MONTH that was cut short is completed or undone before anything
  // touches CURRFIL (only the holder of the lock may).
  if (lock.Held()) {
    try {
      kdl::SettleMonthNote(kdl::RealFileSystem());
    } catch (const std::exception& failure) {
      std::fprintf(stderr,
                   "KDL: MONTH.new, left by a rewrite of CURRFIL that was cut short, cannot be "
                   "settled: %s\n",
                   failure.what());
      return kdl::ExitFailure;
    }
  }

  kdl::TextScreen screen;
  kdl::Terminal terminal(screen);
  std::string error;
  if (!terminal.Start(error)) {
    std::fprintf(stderr, "KDL: %s\n", error.c_str());
    return kdl::ExitNoTerminal;
  }
  kdl::SystemClock clock;
  kdl::FilePrinter printer("PRN");
  kdl::Disk disk;
  // Long file work still shows the screen: the terminal draws what changed when a frame's time
  // (about 33 ms) has passed since it last did.
  disk.WhileWorking([&terminal] { terminal.PresentIfDue(); });
  kdl::Platform io{screen, terminal, clock, printer, disk};
  kdl::Program program;

  kdl::ProgramEnd end;
  try {
    kdl::RunProgram(program, io);
  } catch (const kdl::ProgramEnd& e) {
    end = e;
  }
  disk.CloseAll();
  terminal.Stop(true);
  if (!end.report.empty()) std::fprintf(stderr, "KDL: %s\n", end.report.c_str());
  return end.status;
}
