// The key reader: turns the bytes a terminal sends into the program's keys (one character, or a
// zero and a scan code). It does no I/O and reads no clock: its caller feeds it the bytes with the
// moment they were read, and asks for keys with the current moment.
//
// What the bytes mean:
//  - A complete control sequence is consumed whole: CSI (ESC [ ... final byte), SS3 (ESC O x),
//    the console's F-keys (ESC [ [ x), an X10 mouse report with its three data bytes, and the
//    strings OSC (ESC ]) and DCS (ESC P) up to BEL or ESC \. The arrows, Home, End, Ins, Del,
//    PgUp, PgDn and F1-F10 in their common forms give their keys; everything else (focus, mouse
//    and paste reports, keys with Shift, Ctrl or Alt, unknown keys) is dropped, never taken for
//    Esc. The text between paste markers arrives as typed keys.
//  - A lone ESC is Esc once no byte has followed it for the escape delay. After ESC [, ESC O,
//    ESC ] or ESC P the reader waits up to the sequence limit for the rest; a sequence still
//    unfinished then is dropped whole. ESC followed at once by any other key is that key with
//    Alt: dropped. ESC ESC is Esc, then the second ESC is read anew, except before [ or O,
//    where it is Alt with a key and dropped (so a key with Alt never leaves a form).
//  - A sequence broken off by a byte that cannot belong to it is dropped up to that byte, and
//    the byte is read anew: nothing typed after it is lost.
//  - In a UTF-8 locale, a byte that cannot begin or continue a valid character (a stray
//    continuation byte, C0, C1, F5-FF, an overlong form, a surrogate, beyond U+10FFFF), or a
//    character left unfinished for the escape delay, is dropped by itself; the bytes after it
//    are read at once. In another locale, each byte from 128 up is the character that the
//    caller's table gives it.
//  - A character becomes its code page 437 code, or is dropped when it has none. CR and LF are
//    Return, BS and DEL Backspace, NUL is dropped (it would read as the start of an extended
//    key).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kdl {

class KeyReader {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Ms = std::chrono::milliseconds;

  static constexpr Ms DefaultEscDelay{50};
  static constexpr Ms DefaultSequenceLimit{500};

  struct Settings {
    Ms escDelay = DefaultEscDelay;            // a lone ESC is Esc after this
    Ms sequenceLimit = DefaultSequenceLimit;  // an unfinished sequence is dropped after this
    bool utf8 = true;
    // Without UTF-8: the Unicode character of each byte 128-255 (index byte - 128), 0 for none.
    std::array<char32_t, 128> highBytes{};
  };

  struct Result {
    enum class Kind {
      Key,      // key holds the key
      Dropped,  // bytes that are no key of the program were consumed
      Pending,  // bytes wait for more; ask again by askBy, or when more bytes arrive
      Nothing,  // nothing is waiting
    };
    Kind kind = Kind::Nothing;
    std::string key;
    Time askBy{};
  };

  KeyReader() : KeyReader(Settings{}) {}
  explicit KeyReader(Settings settings);

  // A sequence the terminal's own description gives for a key. It takes precedence over the
  // common forms; it must start with ESC and is used only where it forms a whole sequence
  // (ESC [ ... final, ESC O x, ESC [ [ x or ESC and one character).
  void AddSequence(std::string_view bytes, std::string key);

  // The bytes read at the moment now (which never goes back).
  void Feed(std::string_view bytes, Time now);
  // The next result at the moment now. Keys and drops come in the order of their bytes.
  Result Next(Time now);

 private:
  enum class State {
    Ground,
    Esc,         // ESC, waiting to see what follows
    EscEsc,      // ESC ESC
    Csi,         // ESC [ and parameter or intermediate bytes
    ConsoleKey,  // ESC [ [, waiting for the key's letter
    Mouse,       // ESC [ M, waiting for the report's three data bytes
    Ss3,         // ESC O and parameter bytes
    String,      // ESC ] or ESC P, up to BEL or ESC backslash
    StringEsc,   // ESC inside a string
    Utf8,        // a character's first bytes
  };

  void Step(unsigned char byte, Time now);
  void Expire(Time now);
  std::optional<Time> Deadline() const;
  void StartSequence(State state, unsigned char byte, Time now);
  void FinishSequence();
  void StepUtf8(unsigned char byte, Time now);
  void Character(char32_t ch);
  void Emit(std::string key);
  void Drop();
  void DropSequence();  // a drop, and back to the ground state
  std::optional<std::string> Lookup(const std::string& sequence) const;

  Settings settings_;
  std::map<std::string, std::string, std::less<>> terminalKeys_;
  std::deque<Result> out_;

  State state_ = State::Ground;
  Time since_{};           // when the current sequence, ESC or character began
  Time stringEscAt_{};     // when an ESC inside a string came
  std::string sequence_;   // the bytes of the current sequence (kept short)
  bool overlong_ = false;  // the current sequence outgrew sequence_: no key
  bool withAlt_ = false;   // the current sequence or next character came after an extra ESC
  int mouseBytes_ = 0;     // data bytes of a mouse report still to come
  int mouseUtf8_ = 0;      // continuation bytes of a mouse data byte still to come
  char32_t utf8Char_ = 0;  // the character being decoded
  int utf8Left_ = 0;       // its continuation bytes still to come
  unsigned char utf8Low_ = 0x80, utf8High_ = 0xBF;  // the range of the next continuation byte
};

// The escape delay that an ESCDELAY setting asks for (milliseconds); the default without one or
// with one that is not a number.
KeyReader::Ms EscDelayFromSetting(const char* value);

}  // namespace kdl
