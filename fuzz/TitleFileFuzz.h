// A title file of arbitrary bytes, read through the program's own file layer the way its
// operations read one: every record through the step runner, with the disk prompt answered as a
// user would. Then, when the file has records, one of them is deleted through
// RebuildFromWorkFile, as Delete title does after Locate stops at it.
//
// Input: byte 1 chooses how the file system hands out reads (0: whole, else short pieces of
// varying size, as from a slow disk); byte 2 arms one passing fault on a file call (a user
// answers its prompt with Return, so the step is tried again); byte 3 picks the record to
// delete; the rest is the file.
//
// What must hold: the records read are those the record format gives (a model below, written
// from the format: LF ends a line, a CR before it is dropped, a last line needs no line end, an
// end-of-file mark as the last byte is not data, lines are cut to 255); a file that ends after a
// title line fails the read of that record and leaves it at the disk prompt; after a deletion
// the file and WFL hold exactly the other records, their lines whole however long, written with
// CR LF; a deletion that meets a record it cannot read leaves the file byte for byte as it was.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "base/ProgramEnd.h"
#include "base/Tables.h"
#include "harness/Harness.h"
#include "maintenance/LocatedRecord.h"
#include "maintenance/RebuildFromWorkFile.h"
#include "platform/files/Disk.h"
#include "recovery/RunStep.h"

namespace kdl::fuzz {

// The test file system, which fails chosen calls, handing out reads in short pieces as a slow
// device may.
class ShortReadFiles : public test::FaultyFiles {
 public:
  explicit ShortReadFiles(unsigned pattern) : state_(pattern) {}

  long ReadAt(int fd, char* buffer, size_t size, long long offset) override {
    if (state_ != 0) {
      state_ = state_ * 1103515245u + 12345u;
      const size_t piece = 1 + (state_ >> 16) % 17;  // 1 to 17 bytes
      size = std::min(size, piece);
    }
    return test::FaultyFiles::ReadAt(fd, buffer, size, offset);
  }

 private:
  unsigned state_;
};

// The records of a file's bytes, by the record format alone.
struct ModelFile {
  std::vector<TitleRecord> records;  // as a read hands them out, lines cut to 255
  std::vector<TitleRecord> whole;    // the same with their lines whole, as a rewrite keeps them
  bool endsAfterTitle = false;       // a last title line without its data line
};

inline ModelFile ModelRecords(std::string_view bytes) {
  constexpr char EndOfFileMark = 26;
  if (!bytes.empty() && bytes.back() == EndOfFileMark) bytes.remove_suffix(1);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t lf = bytes.find('\n', at);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string line(bytes.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  ModelFile model;
  const auto cut = [](const std::string& line) {
    return line.substr(0, static_cast<size_t>(MaxLineLength));
  };
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    model.records.push_back({cut(lines[i]), cut(lines[i + 1])});
    model.whole.push_back({lines[i], lines[i + 1]});
  }
  model.endsAfterTitle = lines.size() % 2 == 1;
  return model;
}

inline std::string EncodeRecords(const std::vector<TitleRecord>& records) {
  std::string bytes;
  for (const TitleRecord& r : records) bytes += r.title + "\r\n" + r.data + "\r\n";
  return bytes;
}

// How an operation run ended.
enum class Ending { Returned, Menu, ProgramEnded };

struct FaultChoice {
  test::FileCall call = test::FileCall::Read;
  std::string file;
};

// The passing faults byte 2 can arm: which call fails is byte 2 / 8 (1 the next one).
inline FaultChoice FaultOf(unsigned kind, std::string_view active) {
  const std::string replacement = ReplacementName(active);
  switch (kind % 8) {
    case 1:
      return {test::FileCall::Read, std::string(active)};
    case 2:
      return {test::FileCall::Write, std::string(WorkFileName)};
    case 3:
      return {test::FileCall::Read, std::string(WorkFileName)};
    case 4:
      return {test::FileCall::Write, replacement};
    case 5:
      return {test::FileCall::Sync, replacement};
    case 6:
      return {test::FileCall::Rename, std::string(active)};
    case 7:
      return {test::FileCall::Open, std::string(WorkFileName)};
    default:
      return {};
  }
}

inline std::string Describe(const std::vector<TitleRecord>& records, size_t limit = 4) {
  std::string text;
  for (size_t i = 0; i < records.size() && i < limit; ++i) {
    text += "[" + Shown(records[i].title, 40) + " | " + Shown(records[i].data, 40) + "]";
  }
  if (records.size() > limit) text += "...";
  return text;
}

inline std::string TitleFile(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const unsigned readPattern = in.Byte();
  const unsigned fault = in.Byte();
  const unsigned pick = in.Byte();
  const std::string_view bytes = in.Rest();
  const ModelFile model = ModelRecords(bytes);
  const std::string active(TitleFileNames[CurrentIndex]);

  test::Harness h;  // a fresh temporary directory, the current one until h ends
  h.WriteFile(active, bytes);
  ShortReadFiles files(readPattern);
  Disk disk(files);
  Program& program = h.program;
  program.activeFile = TitleFile::Current;

  // A user who retries once and then goes back to the menu.
  auto runAsUser = [&](auto&& operation, std::string& report) {
    test::FakeConsole console;
    console.Press(test::key::Return);
    for (int i = 0; i < 3; ++i) console.Press(test::key::Esc);
    Platform io{h.screen, console, h.clock, h.printer, disk};
    try {
      operation(io);
    } catch (const ReturnToMenu&) {
      return Ending::Menu;
    } catch (const ProgramEnd& end) {
      report = end.report;
      return Ending::ProgramEnded;
    }
    return Ending::Returned;
  };
  auto armFault = [&] {
    const FaultChoice f = FaultOf(fault, active);
    if (!f.file.empty()) files.Fail(f.call, f.file, static_cast<int>(fault / 8) + 1);
  };

  // Reading to the end, as Locate reads.
  std::vector<TitleRecord> read;
  std::string report;
  armFault();
  Ending ending = runAsUser(
      [&](Platform& io) {
        RunStep(program, io, LocationCode::LocateOpenFiles, [&] {
          io.disk.CloseAll();
          io.disk.Open(LocatedActiveChannel, active, OpenMode::Read);
        });
        TitleRecord record;
        for (;;) {
          bool more = false;
          RunStep(program, io, LocationCode::LocateReadRecord, [&] {
            more = !io.disk.AtEnd(LocatedActiveChannel);
            if (more) io.disk.ReadRecord(LocatedActiveChannel, record);
          });
          if (!more) break;
          read.push_back(record);
        }
      },
      report);
  files.Release();
  disk.CloseAll();
  if (ending == Ending::ProgramEnded) return "reading ended the program: " + report;
  if (read != model.records) {
    return "records read " + Describe(read) + " differ from the file's " + Describe(model.records);
  }
  if (model.endsAfterTitle && ending != Ending::Menu) {
    return "a file that ends after a title line was read to its end without a problem";
  }
  if (!model.endsAfterTitle && ending != Ending::Returned) {
    return "a whole file could not be read to its end";
  }
  if (model.records.empty()) return {};

  // Deleting one record: Locate leaves the records before it in WFL (copied whole) and the file
  // open after it.
  const size_t found = pick % model.records.size();
  {
    disk.Open(LocatedActiveChannel, active, OpenMode::Read);
    disk.Open(LocatedWorkChannel, WorkFileName, OpenMode::Write);
    TitleRecord record;
    for (size_t i = 0; i < found; ++i) {
      disk.ReadRecord(LocatedActiveChannel, record);
      disk.CopyRecord(LocatedActiveChannel, LocatedWorkChannel, record);
    }
    disk.ReadRecord(LocatedActiveChannel, record);
    program.titleLocated = true;
    program.locatedTitle = record.title;
    program.locatedData = record.data;
  }
  armFault();
  ending = runAsUser([&](Platform& io) { RebuildFromWorkFile(program, io); }, report);
  files.Release();
  disk.CloseAll();
  if (ending == Ending::ProgramEnded) return "the rebuild ended the program: " + report;
  if (program.titleLocated) return "the rebuild left the located record pending";
  const std::string after = h.ReadFile(active);
  if (model.endsAfterTitle) {
    // The first pass meets the title without data: the user goes back to the menu.
    if (ending != Ending::Menu) return "a rebuild over an unreadable record went through";
    if (after != bytes) return "a rebuild given up at the prompt changed the file";
    return {};
  }
  std::vector<TitleRecord> rest = model.whole;
  rest.erase(rest.begin() + static_cast<long>(found));
  const std::string expected = EncodeRecords(rest);
  if (ending != Ending::Returned) return "the rebuild of a whole file did not go through";
  if (after != expected) {
    return "after deleting record " + std::to_string(found + 1) + " the file holds " +
           Shown(after) + " instead of " + Shown(expected);
  }
  if (h.ReadFile(std::string(WorkFileName)) != expected) {
    return "after the rebuild WFL does not hold the file's records";
  }
  if (h.FileExists(ReplacementName(active))) return "the rebuild left its new file behind";
  return {};
}

}  // namespace kdl::fuzz
