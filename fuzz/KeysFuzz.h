// The key decoder of the terminal backend on arbitrary input bytes: the real Terminal, started
// on a pseudo-terminal of 80x25 in a UTF-8 locale (or in the C locale), is sent the bytes as a
// terminal would send them (through the pty, in pieces of at most 256 bytes) and its keys are read
// with PollKey until nothing is left. The same bytes, five at a time, also go straight to
// TranslateCursesKey as curses results.
//
// What must hold: every key is one character other than 0, or a zero and one of the scan codes
// the program knows; bytes without Esc that are plain ASCII or whole UTF-8 characters give
// exactly their keys (10 and 13 Return, 8 and 127 Backspace, 0 nothing, a character outside
// ASCII its code page 437 code or nothing; in the C locale ASCII alone is checked so); the
// decoder never hangs.
#pragma once

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FuzzInput.h"
#include "base/ProgramEnd.h"
#include "base/Tables.h"
#include "platform/Cp437.h"
#include "platform/Terminal.h"
#include "platform/TerminalKeys.h"
#include "platform/TextScreen.h"

namespace kdl::fuzz {

inline bool IsProgramKey(const std::string& key) {
  if (key.size() == 1) return key[0] != '\0';
  if (key.size() != 2 || key[0] != '\0') return false;
  const int scanCode = static_cast<unsigned char>(key[1]);
  if (scanCode >= scan::F1 && scanCode <= scan::F10) return true;
  switch (scanCode) {
    case scan::Home:
    case scan::Up:
    case scan::PgUp:
    case scan::Left:
    case scan::Right:
    case scan::End:
    case scan::Down:
    case scan::PgDn:
    case scan::Ins:
    case scan::Del:
      return true;
    default:
      return false;
  }
}

// The key of one ASCII character.
inline std::optional<std::string> AsciiKey(unsigned char c) {
  switch (c) {
    case 0:
      return std::nullopt;
    case 10:
    case 13:
      return std::string(1, static_cast<char>(KeyReturn));
    case 8:
    case 127:
      return std::string(1, static_cast<char>(KeyBackspace));
    default:
      return std::string(1, static_cast<char>(c));
  }
}

// The keys that bytes without Esc must give when they are ASCII and whole UTF-8 characters (in a
// UTF-8 locale; otherwise ASCII alone); nothing when the bytes are not of that kind.
inline std::optional<std::vector<std::string>> PlainKeys(std::string_view bytes, bool utf8) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == KeyEsc) return std::nullopt;
    if (c < 0x80) {
      if (std::optional<std::string> k = AsciiKey(c)) keys.push_back(*k);
      ++i;
      continue;
    }
    if (!utf8) return std::nullopt;
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    char32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp < 0xA0) return std::nullopt;  // C1 controls: what curses makes of them is its own
    if (std::optional<unsigned char> code = UnicodeToCp437(cp); code && *code != 0) {
      keys.push_back(std::string(1, static_cast<char>(*code)));
    }
    i += length;
  }
  return keys;
}

// The Terminal on a pseudo-terminal that stands in for the process's standard input and output
// while the rig lives, in a UTF-8 locale or (utf8 false) in the plain C locale.
class KeysRig {
 public:
  explicit KeysRig(bool utf8 = true) : utf8_(utf8), terminal_(screen_) {
    winsize size{};
    size.ws_row = TextScreen::Rows;
    size.ws_col = TextScreen::Cols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::fflush(stdout);
    savedIn_ = dup(0);
    savedOut_ = dup(1);
    dup2(slave_, 0);
    dup2(slave_, 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("ESCDELAY", "1", 1);  // a lone Esc is decided after 1 ms instead of 25
    oldLocale_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C");
    std::string error;
    if (!terminal_.Start(error)) {
      Restore();
      throw std::runtime_error("the terminal did not start: " + error);
    }
    DrainOutput();
  }
  ~KeysRig() {
    terminal_.Stop(false);
    DrainOutput();
    Restore();
  }
  KeysRig(const KeysRig&) = delete;
  KeysRig& operator=(const KeysRig&) = delete;
  bool Utf8() const { return utf8_; }

  // Sends the bytes and reads every key they give. Fails when the keys do not stop coming.
  std::vector<std::string> Keys(std::string_view bytes, std::string& finding) {
    std::vector<std::string> keys;
    constexpr size_t Piece = 256;
    for (size_t at = 0; at < bytes.size() || at == 0; at += Piece) {
      const std::string_view piece = bytes.substr(std::min(at, bytes.size()), Piece);
      if (!Send(piece)) {
        finding = "the pseudo-terminal did not take the bytes";
        return keys;
      }
      // Read until the terminal has nothing more and curses holds nothing back.
      int quiet = 0;
      for (int rounds = 0;; ++rounds) {
        while (std::optional<std::string> key = terminal_.PollKey()) {
          keys.push_back(std::move(*key));
          if (keys.size() > 4 * bytes.size() + 16) {
            finding = "the keys do not stop coming";
            return keys;
          }
        }
        DrainOutput();
        quiet = Waiting() == 0 ? quiet + 1 : 0;
        if (quiet >= 2) break;
        if (rounds > 10000) {
          finding = "the decoder does not take its input";
          return keys;
        }
      }
      if (bytes.empty()) break;
    }
    return keys;
  }

 private:
  bool Send(std::string_view piece) {
    size_t sent = 0;
    while (sent < piece.size()) {
      ssize_t n = write(master_, piece.data() + sent, piece.size() - sent);
      if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) return false;
        DrainOutput();
        continue;
      }
      sent += static_cast<size_t>(n);
    }
    // The pty hands the bytes over a moment later: wait until all are readable.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Waiting() < static_cast<int>(piece.size())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
  }
  int Waiting() const {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }
  void DrainOutput() {
    std::fflush(stdout);
    char buffer[4096];
    while (read(master_, buffer, sizeof buffer) > 0) {
    }
  }
  void Restore() {
    std::setlocale(LC_ALL, oldLocale_.c_str());
    std::fflush(stdout);
    dup2(savedIn_, 0);
    dup2(savedOut_, 1);
    close(savedIn_);
    close(savedOut_);
    close(slave_);
    close(master_);
  }

  bool utf8_;
  std::string oldLocale_;
  TextScreen screen_;
  Terminal terminal_;
  int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
};

// TranslateCursesKey on curses results made of the bytes: a result kind, then the character.
inline std::string TranslateResults(std::string_view bytes) {
  for (size_t at = 0; at + 5 <= bytes.size(); at += 5) {
    const auto kind = static_cast<unsigned char>(bytes[at]);
    unsigned int ch = 0;
    for (size_t k = 1; k < 5; ++k) ch = (ch << 8) | static_cast<unsigned char>(bytes[at + k]);
    if (kind & 1) ch &= 0x1FF;  // mostly codes that curses can give
    const int result = kind % 4 == 0   ? OK
                       : kind % 4 == 1 ? KEY_CODE_YES
                       : kind % 4 == 2 ? ERR
                                       : static_cast<int>(kind);
    const std::optional<std::string> key = TranslateCursesKey(result, ch);
    const std::string what =
        "TranslateCursesKey(" + std::to_string(result) + ", " + std::to_string(ch) + ")";
    if (key && !IsProgramKey(*key)) return what + " gives the key " + Shown(*key);
    if (result != OK && result != KEY_CODE_YES && key) return what + " gives a key for no key";
    if (result == OK && ch < 128 && key != AsciiKey(static_cast<unsigned char>(ch))) {
      return what + " is not the key of that character";
    }
    if (result == KEY_CODE_YES && static_cast<int>(ch) >= KEY_F(1) &&
        static_cast<int>(ch) <= KEY_F(10) &&
        key != std::string{'\0', static_cast<char>(scan::F1 + static_cast<int>(ch) - KEY_F(1))}) {
      return what + " is not its function key";
    }
  }
  return {};
}

inline std::string ShownKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) text += "[" + Shown(k) + "]";
  return text;
}

inline std::string Keys(KeysRig& rig, const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::string finding = TranslateResults(bytes); !finding.empty()) return finding;

  std::string finding;
  std::vector<std::string> keys;
  try {
    keys = rig.Keys(bytes, finding);
  } catch (const ProgramEnd& end) {
    return "reading keys ended the program: " + end.report;
  }
  if (!finding.empty()) return finding + " after " + Shown(bytes);
  for (const std::string& k : keys) {
    if (!IsProgramKey(k)) return "the bytes " + Shown(bytes) + " give the key " + Shown(k);
  }
  if (std::optional<std::vector<std::string>> plain = PlainKeys(bytes, rig.Utf8());
      plain && *plain != keys) {
    return "the bytes " + Shown(bytes) + " give the keys " + ShownKeys(keys) + " instead of " +
           ShownKeys(*plain);
  }
  return {};
}

// The rig decodes what it must: checked once when it starts, so that a rig that reads nothing
// is not taken for a clean run.
inline std::string KeysRigWorks(KeysRig& rig) {
  struct Known {
    std::string_view bytes;
    std::vector<std::string> keys;
  };
  const std::string up{'\0', static_cast<char>(scan::Up)};
  const std::string f1{'\0', static_cast<char>(scan::F1)};
  const std::string del{'\0', static_cast<char>(scan::Del)};
  const Known known[] = {
      {"\x1b[A", {up}},   {"\x1bOP", {f1}},       {"a\x1b[3~b", {"a", del, "b"}},
      {"\x1b", {"\x1b"}}, {"\xc3\xa9", {"\x82"}},  // e acute is code page 437 code 130
  };
  for (const Known& k : known) {
    if (!rig.Utf8() && static_cast<unsigned char>(k.bytes[0]) >= 0x80) continue;
    std::string finding;
    std::vector<std::string> keys = rig.Keys(k.bytes, finding);
    if (!finding.empty()) return finding;
    if (keys != k.keys) return "the bytes " + Shown(k.bytes) + " give " + ShownKeys(keys);
  }
  return {};
}

}  // namespace kdl::fuzz
