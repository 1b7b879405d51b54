/*
 * Builds a KeyReader in steps: the escape delay and character settings first, then the sequences
 * the terminal's description gives for editing keys, then those for F1 to F10. Capabilities come
 * from tigetstr, so the terminal's description must be loaded before either public function runs.
 */
#include "platform/terminal/TerminalKeys.h"

#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>

#include "base/Tables.h"
#include "platform/time/Environment.h"

namespace kdl {

namespace {

// A key without a character is a zero byte and then its scan code. The brace list keeps the zero,
// which a C string would take as its end.
std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// tigetstr gives null or -1 when there is no such string; both become null, so callers need one
// test.
const char* Capability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

}  // namespace

KeyReader TerminalKeyReader(bool utf8) {
  KeyReader::Settings settings;
  settings.escDelay = EscDelayFromSetting(EscDelaySetting());
  settings.utf8 = utf8;
  if (!utf8) {
    for (int b = 0x80; b <= 0xFF; ++b) {
      // Byte b goes to slot b - 0x80, so 0xE9 fills slot 105; a byte with no character in the
      // locale is stored as 0.
      const wint_t wc = btowc(b);
      settings.highBytes[b - 0x80] = wc == WEOF ? 0 : static_cast<char32_t>(wc);
    }
  }
  KeyReader reader(settings);
  // The keypad's corners and Find/Select count as the editing keys they stand for. Only the
  // sequences that begin with ESC are taken: a control character stays itself.
  const std::pair<const char*, std::string> described[] = {
      {"kcuu1", Extended(scan::Up)},
      {"kcud1", Extended(scan::Down)},
      {"kcub1", Extended(scan::Left)},
      {"kcuf1", Extended(scan::Right)},
      {"khome", Extended(scan::Home)},
      {"ka1", Extended(scan::Home)},
      {"kfnd", Extended(scan::Home)},
      {"kend", Extended(scan::End)},
      {"kc1", Extended(scan::End)},
      {"kslt", Extended(scan::End)},
      {"kll", Extended(scan::End)},
      {"kpp", Extended(scan::PgUp)},
      {"ka3", Extended(scan::PgUp)},
      {"knp", Extended(scan::PgDn)},
      {"kc3", Extended(scan::PgDn)},
      {"kich1", Extended(scan::Ins)},
      {"kdch1", Extended(scan::Del)},
      {"kent", std::string(1, static_cast<char>(KeyReturn))},
      {"kbs", std::string(1, static_cast<char>(KeyBackspace))},
  };
  for (const auto& [name, key] : described) {
    if (const char* text = Capability(name)) reader.AddSequence(text, key);
  }
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (const char* text = Capability(name.c_str())) {
      // Relies on the scan codes of F1 to F10 being consecutive: kf3 gives scan::F1 + 2.
      reader.AddSequence(text, Extended(scan::F1 + n - 1));
    }
  }
  return reader;
}

void KeypadTransmitOn() {
  const char* text = Capability("smkx");
  if (text == nullptr) return;
  putp(text);  // through standard output's buffer, not curses' own
  std::fflush(stdout);
}

}  // namespace kdl
