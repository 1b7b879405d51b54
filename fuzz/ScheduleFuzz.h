// The whole viewing schedule, headless, from arbitrary CURRFIL and LIBFIL bytes and settings:
// the setup form is answered with keys (first weekday, time form, output, the two dates), then
// the schedule runs to its end with keys for its prompts and pauses: first those of the input,
// then those of a user who goes on (Return, or 'C' at the library prompt) and gives up only at
// a disk prompt.
//
// Input: byte 1 the number of Right presses on the weekday line; byte 2 flags (1 military time,
// 2 hard copy and screen, 4 no LIBFIL, 8 no CURRFIL); byte 3 where a printer write tears and
// fails once, in steps of 16 bytes of the output (0: none); bytes 4 to 7 the digits of the two
// dates (first digits 0-3, second 0-9); then the CURRFIL bytes, "\0LIBFIL\0", the LIBFIL bytes,
// "\0KEYS\0" and the keys (a zero and the next byte are an extended key).
//
// What must hold: the schedule ends (back to the menu, or at the capacity stop exactly when
// CURRFIL holds more than 200 records), never through a failure of a step that is not
// protected; it leaves both files as they were; it prints only when asked to; the form leaves
// dates 1 to 39 in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "TitleFileFuzz.h"
#include "base/ProgramEnd.h"
#include "base/Tables.h"
#include "harness/Harness.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "schedule/GenerateSchedule.h"

namespace kdl::fuzz {

// The keys of a schedule: the scripted ones, then those of a patient user.
class AnsweringConsole : public Console {
 public:
  static constexpr int MaxWaits = 200000;
  struct NoEnd {};

  AnsweringConsole(const TextScreen& screen, std::vector<std::string> keys)
      : screen_(screen), keys_(std::move(keys)) {}

  std::string WaitKey() override {
    if (++waits > MaxWaits) throw NoEnd{};
    lastWaitRow = screen_.RowText(screen_.Row());
    if (next_ < keys_.size()) return keys_[next_++];
    if (screen_.RowText(25).starts_with("Problem with ")) return std::string(1, KeyEsc);
    // 'C' goes on without the library at its prompt, is any key at a pause and is passed over
    // where only Return or Esc count; the Return after it goes on there.
    alternate_ = !alternate_;
    return alternate_ ? "C" : std::string(1, static_cast<char>(KeyReturn));
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}

  int waits = 0;
  std::string lastWaitRow;  // the cursor's row at the last wait

 private:
  const TextScreen& screen_;
  std::vector<std::string> keys_;
  size_t next_ = 0;
  bool alternate_ = false;
};

inline std::vector<std::string> KeysOf(std::string_view bytes) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      keys.push_back(std::string{'\0', bytes[i + 1]});
      ++i;
    } else if (bytes[i] != '\0') {
      keys.push_back(std::string(1, bytes[i]));
    }
  }
  return keys;
}

// Cuts off the text before the separator; the whole text when there is none.
inline std::string_view CutAt(std::string_view& rest, std::string_view separator) {
  const size_t at = rest.find(separator);
  std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + separator.size());
  return part;
}

inline std::string Schedule(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const unsigned weekdayPresses = in.Byte() % 7;
  const unsigned flags = in.Byte();
  const unsigned printerFault = in.Byte();
  const unsigned digits[4] = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  std::string_view rest = in.Rest();
  const std::string_view current = CutAt(rest, std::string_view("\0LIBFIL\0", 8));
  const std::string_view library = CutAt(rest, std::string_view("\0KEYS\0", 6));
  const std::vector<std::string> userKeys = KeysOf(rest);

  const bool military = flags & 1, printing = flags & 2;
  const bool noLibrary = flags & 4, noCurrent = flags & 8;

  test::Harness h;
  if (!noCurrent) h.WriteFile("CURRFIL", current);
  if (!noLibrary) h.WriteFile("LIBFIL", library);
  // A printer write that tears at a byte of the output and fails once.
  if (printerFault != 0) h.printer.tearAt = (static_cast<long long>(printerFault) - 1) * 16;
  Program& program = h.program;
  program.activeFile = TitleFile::Library;

  // The setup form: each line as a user fills it in, then Return on the last line.
  using namespace test;
  std::vector<std::string> keys;
  for (unsigned i = 0; i < weekdayPresses; ++i) keys.push_back(key::Right);
  keys.push_back(key::Down);
  if (military) keys.push_back(key::Right);
  keys.push_back(key::Down);
  if (printing) keys.push_back(key::Right);
  keys.push_back(key::Down);
  for (int k = 0; k < 4; ++k) {
    const unsigned range = k % 2 == 0 ? 4 : 10;
    keys.push_back(std::string(1, static_cast<char>('0' + digits[k] % range)));
  }
  keys.push_back(key::Return);
  keys.insert(keys.end(), userKeys.begin(), userKeys.end());

  AnsweringConsole console(h.screen, keys);
  Platform io{h.screen, console, h.clock, h.printer, h.disk};
  enum { Returned, Menu, Ended } ending = Returned;
  ProgramEnd end;
  try {
    GenerateSchedule(program, io);
  } catch (const ReturnToMenu&) {
    ending = Menu;
  } catch (const ProgramEnd& e) {
    ending = Ended;
    end = e;
  } catch (const AnsweringConsole::NoEnd&) {
    return "the schedule did not end after " + std::to_string(console.waits) + " key waits";
  }
  h.disk.CloseAll();

  const ModelFile model = ModelRecords(current);
  const size_t records = model.records.size() + (model.endsAfterTitle ? 1 : 0);
  if (ending == Ended) {
    if (end.status != ExitCapacity) {
      return "the schedule ended the program with status " + std::to_string(end.status) + ": " +
             end.report;
    }
    if (noCurrent || records <= static_cast<size_t>(TitleCapacity)) {
      return "the capacity stop came for a CURRFIL of " + std::to_string(records) + " records";
    }
  } else if (!noCurrent && records > static_cast<size_t>(TitleCapacity)) {
    // The reading comes before any prompt of the input can end the schedule.
    return "a CURRFIL of " + std::to_string(records) + " records went past the capacity stop";
  }
  if (ending == Returned &&
      console.lastWaitRow.find("Press any key to return to menu.") == std::string::npos) {
    return "the schedule returned without its closing prompt";
  }
  if ((noCurrent ? !h.FileExists("CURRFIL") : h.ReadFile("CURRFIL") == current) == false ||
      (noLibrary ? !h.FileExists("LIBFIL") : h.ReadFile("LIBFIL") == library) == false) {
    return "the schedule changed a title file";
  }
  if (!printing && !h.printer.output.empty()) return "a schedule for the screen only printed";
  if (program.activeFile != TitleFile::Library) {
    return "the schedule changed the active file";
  }
  if (program.scheduleStart < 1 || program.scheduleStart > program.scheduleEnd ||
      program.scheduleEnd > 39 ||
      program.scheduleStartText !=
          (program.scheduleStart < 10 ? "0" : "") + std::to_string(program.scheduleStart)) {
    return "the form left the dates " + program.scheduleStartText + " and " +
           program.scheduleEndText;
  }
  return {};
}

}  // namespace kdl::fuzz
