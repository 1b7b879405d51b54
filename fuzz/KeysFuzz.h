// The key reader on arbitrary input bytes, in two rigs.
//
// ReaderKeys: the KeyReader alone, fed the bytes in several timings (at once, one at a time, 10 ms
// and 300 ms apart, in pieces of three 60 ms apart). What must hold: every key is one character
// other than 0, or a zero and one of the scan codes the program knows; the reader never stalls;
// the timings that cannot matter do not (one at a time at one moment, and 10 ms apart when all
// come within half a second); bytes without ESC give exactly the keys and drops of their ASCII
// and UTF-8 characters; an ESC gives Esc only where another ESC or nothing follows it at once;
// bytes a long while apart are each read alone.
//
// KeysRig: the real Terminal, started on a pseudo-terminal of 80x25 in a UTF-8 locale (or in the
// C locale), sent the bytes as a terminal would send them (through the pty, in pieces of at most
// 256 bytes), its keys read with PollKey until nothing is left. Besides the rules above, one
// piece gives exactly the keys that the KeyReader gives for it at once (PollKey drops pastes).
// A paste never holds a control character.
#pragma once

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/pure/Cp437.h"
#include "platform/pure/KeyReader.h"
#include "platform/pure/TextScreen.h"
#include "platform/terminal/Terminal.h"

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

// A paste among the words of a run: two zero bytes, then its text (no key looks so).
inline std::string PasteWord(const std::string& text) {
  return std::string(2, '\0') + text;
}
inline bool IsPasteWord(const std::string& word) {
  return word.size() > 2 && word[0] == '\0' && word[1] == '\0';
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

// The key reader alone, on the bytes fed in pieces of `piece` bytes, `gapMs` apart, asked again
// whenever it says so, and at the end until nothing waits. A drop is an empty word.
struct ReaderRun {
  std::vector<std::string> words;
  std::string finding;
};

inline ReaderRun RunReader(std::string_view bytes, bool utf8, size_t piece, int gapMs,
                           KeyReader::Ms escDelay = KeyReader::DefaultEscDelay) {
  KeyReader::Settings settings;
  settings.escDelay = escDelay;
  settings.utf8 = utf8;  // otherwise the C locale: no byte from 128 up is a character
  KeyReader reader(settings);
  ReaderRun run;
  KeyReader::Time now{};
  auto drain = [&](std::optional<KeyReader::Time> until) {
    for (size_t guard = 0; guard < 4 * bytes.size() + 16; ++guard) {
      KeyReader::Result r = reader.Next(now);
      switch (r.kind) {
        case KeyReader::Result::Kind::Nothing:
          return;
        case KeyReader::Result::Kind::Pending:
          if (r.askBy <= now) {
            run.finding = "the reader asks to be asked again at once";
            return;
          }
          if (until && r.askBy > *until) return;
          now = r.askBy;
          break;
        case KeyReader::Result::Kind::Key:
          run.words.push_back(r.key);
          break;
        case KeyReader::Result::Kind::Paste:
          run.words.push_back(PasteWord(r.key));
          break;
        case KeyReader::Result::Kind::Dropped:
          run.words.emplace_back();
          break;
      }
    }
    run.finding = "the reader's results do not stop coming";
  };
  for (size_t at = 0; at < bytes.size() && run.finding.empty(); at += piece) {
    const KeyReader::Time next = now + std::chrono::milliseconds(at == 0 ? 0 : gapMs);
    drain(next);
    now = next;
    reader.Feed(bytes.substr(at, piece), now);
    drain(now);
  }
  if (run.finding.empty()) drain(std::nullopt);
  return run;
}

inline std::string ShownWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    text += w.empty()        ? "[drop]"
            : IsPasteWord(w) ? "[paste " + Shown(w.substr(2)) + "]"
                             : "[" + Shown(w) + "]";
  }
  return text;
}

// The keys and drops of bytes without ESC as they must come when read at once: ASCII as its
// key, a whole UTF-8 character as its code page 437 code or a drop, and each stretch that is
// not part of a whole character (the longest start of a character that is cut short, or a single
// byte that starts none) as one drop. Without UTF-8, each byte from 128 up is a drop.
inline std::optional<std::vector<std::string>> PlainWords(std::string_view bytes, bool utf8) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == KeyEsc) return std::nullopt;
    if (c < 0x80) {
      std::optional<std::string> k = AsciiKey(c);
      words.push_back(k ? *k : std::string());
      ++i;
      continue;
    }
    if (!utf8) {
      words.emplace_back();
      ++i;
      continue;
    }
    // How far the bytes from i form a good character or the start of one.
    const size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 1;
    size_t good = 1;
    char32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    while (length > 1 && good < length && i + good < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i + good]);
      if ((b & 0xC0) != 0x80) break;
      const char32_t next = (cp << 6) | (b & 0x3F);
      // The second byte rules out overlong forms, surrogates and what lies beyond U+10FFFF.
      if (good == 1) {
        const bool bad = (length == 3 && next < 0x20) ||
                         (length == 3 && next >= 0x360 && next < 0x380) ||
                         (length == 4 && (next < 0x10 || next >= 0x110));
        if (bad) break;
      }
      cp = next;
      ++good;
    }
    if (length == 1 || good < length) {
      words.emplace_back();
      i += good;
      continue;
    }
    std::optional<unsigned char> code = UnicodeToCp437(cp);
    words.push_back(code && *code != 0 ? std::string(1, static_cast<char>(*code)) : std::string());
    i += length;
  }
  return words;
}

// The key reader on arbitrary bytes, in several timings. What must hold: every key is one the
// program knows; the reader never stalls; bytes read one at a time at one moment give what they
// give at once, and so do bytes 10 ms apart when they all come within half a second; bytes
// without ESC give what PlainWords says; an ESC gives Esc only where another ESC or nothing
// follows it at once; and bytes a long while apart are each read alone (ESC as Esc, ASCII as its
// key, every other byte a drop).
inline std::string ReaderKeys(const uint8_t* data, size_t size, bool utf8) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReaderRun atOnce = RunReader(bytes, utf8, std::max<size_t>(bytes.size(), 1), 0);
  const ReaderRun bytewise = RunReader(bytes, utf8, 1, 0);
  const ReaderRun quick = RunReader(bytes, utf8, 1, 10);
  const ReaderRun slow = RunReader(bytes, utf8, 1, 300);
  const ReaderRun pieces = RunReader(bytes, utf8, 3, 60);
  for (const ReaderRun* run : {&atOnce, &bytewise, &quick, &slow, &pieces}) {
    if (!run->finding.empty()) return run->finding + " after " + Shown(bytes);
    for (const std::string& w : run->words) {
      if (IsPasteWord(w)) {
        for (char c : w.substr(2)) {
          if (static_cast<unsigned char>(c) < ' ' || c == 127) {
            return "the bytes " + Shown(bytes) + " give a paste holding " +
                   Shown(std::string(1, c));
          }
        }
      } else if (!w.empty() && !IsProgramKey(w)) {
        return "the bytes " + Shown(bytes) + " give the key " + Shown(w);
      }
    }
  }
  auto differ = [&](const ReaderRun& run, const char* how) {
    return "the bytes " + Shown(bytes) + " give " + ShownWords(atOnce.words) + " at once but " +
           ShownWords(run.words) + " " + how;
  };
  if (bytewise.words != atOnce.words) return differ(bytewise, "one at a time");
  if (bytes.size() <= 50 && quick.words != atOnce.words) return differ(quick, "10 ms apart");

  if (std::optional<std::vector<std::string>> plain = PlainWords(bytes, utf8);
      plain && *plain != atOnce.words) {
    return "the bytes " + Shown(bytes) + " give " + ShownWords(atOnce.words) + " instead of " +
           ShownWords(*plain);
  }

  size_t escs = 0, mayBeEsc = 0;
  for (const std::string& w : atOnce.words) escs += w == std::string(1, static_cast<char>(KeyEsc));
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != KeyEsc) continue;
    if (i + 1 == bytes.size() || static_cast<unsigned char>(bytes[i + 1]) == KeyEsc) ++mayBeEsc;
  }
  if (escs > mayBeEsc) {
    return "the bytes " + Shown(bytes) + " give " + std::to_string(escs) + " Esc for " +
           std::to_string(mayBeEsc) + " ESC that nothing follows";
  }

  std::vector<std::string> alone;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    std::optional<std::string> k = c == KeyEsc ? std::string(1, ch)
                                   : c < 0x80  ? AsciiKey(c)
                                               : std::nullopt;
    alone.push_back(k ? *k : std::string());
  }
  if (slow.words != alone) {
    return "the bytes " + Shown(bytes) + " give " + ShownWords(slow.words) +
           " 300 ms apart instead of " + ShownWords(alone);
  }
  return {};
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
    setenv("ESCDELAY", std::to_string(EscDelay.count()).c_str(), 1);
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

  static constexpr size_t Piece = 256;         // bytes sent at once
  static constexpr KeyReader::Ms EscDelay{1};  // ESCDELAY in the rig: a lone Esc after 1 ms

  // Sends the bytes and reads every key they give. Fails when the keys do not stop coming.
  std::vector<std::string> Keys(std::string_view bytes, std::string& finding) {
    std::vector<std::string> keys;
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
    // What the terminal's reader still holds comes out once its time is up: after the escape
    // delay, or for a sequence cut short, the sequence limit. Until then, nothing is sent.
    const auto settle = SequencePending(bytes) ? KeyReader::DefaultSequenceLimit + KeyReader::Ms(20)
                                               : KeyReader::Ms(3);
    const auto until = std::chrono::steady_clock::now() + settle;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      while (std::optional<std::string> key = terminal_.PollKey()) keys.push_back(std::move(*key));
      DrainOutput();
    } while (std::chrono::steady_clock::now() < until);
    return keys;
  }

 private:
  // Whether the bytes end inside a sequence that outlasts the escape delay.
  bool SequencePending(std::string_view bytes) const {
    KeyReader::Settings settings;
    settings.escDelay = EscDelay;
    settings.utf8 = utf8_;
    KeyReader reader(settings);
    const KeyReader::Time start{};
    reader.Feed(bytes, start);
    for (;;) {
      const KeyReader::Result r = reader.Next(start + EscDelay);
      if (r.kind == KeyReader::Result::Kind::Nothing) return false;
      if (r.kind == KeyReader::Result::Kind::Pending) return true;
    }
  }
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

inline std::string ShownKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) text += "[" + Shown(k) + "]";
  return text;
}

// The keys among the words: what PollKey hands out (it drops pastes).
inline std::vector<std::string> WithoutDrops(const std::vector<std::string>& words) {
  std::vector<std::string> keys;
  for (const std::string& w : words) {
    if (!w.empty() && !IsPasteWord(w)) keys.push_back(w);
  }
  return keys;
}

inline std::string Keys(KeysRig& rig, const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
  if (bytes.size() <= KeysRig::Piece) {
    const std::vector<std::string> read =
        WithoutDrops(RunReader(bytes, rig.Utf8(), bytes.size() + 1, 0, KeysRig::EscDelay).words);
    if (read != keys) {
      return "the bytes " + Shown(bytes) + " give the keys " + ShownKeys(keys) +
             " on the terminal but " + ShownKeys(read) + " from the key reader";
    }
  }
  if (std::optional<std::vector<std::string>> plain = PlainWords(bytes, rig.Utf8());
      plain && WithoutDrops(*plain) != keys) {
    return "the bytes " + Shown(bytes) + " give the keys " + ShownKeys(keys) + " instead of " +
           ShownKeys(WithoutDrops(*plain));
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
