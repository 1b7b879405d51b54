// The key reader: turns the bytes a terminal sends into the program's keys (one character, or a
// zero and a scan code) and pastes. It does no I/O and reads no clock: its caller feeds it the
// bytes with the moment they were read, and asks for keys with the current moment.
//
// What the bytes mean:
//  - A complete control sequence is consumed whole: CSI (ESC [ ... final byte), SS3 (ESC O x),
//    the console's F-keys (ESC [ [ x), an X10 mouse report with its three data bytes, and the
//    strings OSC (ESC ]) and DCS (ESC P) up to BEL or ESC \. The arrows, Home, End, Ins, Del,
//    PgUp, PgDn and F1-F10 in their common forms give their keys; everything else (focus and
//    mouse reports, keys with Shift, Ctrl or Alt, unknown keys) is dropped, never taken for Esc.
//  - A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) is one paste, never keys: its printable
//    characters in code page 437, each line end in it (LF, CR, CR LF or CR CR) one blank, every
//    other control character (ESC, Tab, Backspace ...) left out. Only the end marker ends it, or
//    a silence of the sequence limit (a terminal that lost the end).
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
//
// How it reads: the bytes of a key still unfinished wait in a short buffer, and each new byte
// has the whole buffer judged again by the function for its kind of sequence (ParseEsc,
// ParseCsi, ParseSs3, ParseMouse, ParseUtf8), which says what the bytes are so far: unfinished,
// a key, a character, or a drop, and how many bytes that takes. What it leaves is read anew.
// Sequences whose bytes are not worth keeping (the strings, a paste, a parameter list too long
// for any key) are followed byte by byte instead (StepString, StepPaste, StepLongSequence).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kdl {

class KeyReader {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Ms = std::chrono::milliseconds;

  static constexpr Ms DefaultEscDelay{50};
  static constexpr Ms DefaultSequenceLimit{500};
  // The most characters a paste keeps; no field of the program takes as many.
  static constexpr std::size_t LongestPaste = 4096;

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
      Paste,    // key holds the pasted text (code page 437, never empty)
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
  // The next result at the moment now. Keys, pastes and drops come in the order of their bytes.
  Result Next(Time now);

 private:
  // What the bytes waiting so far are, as one of the Parse functions judges them.
  struct Verdict {
    enum class Is {
      Unfinished,  // more bytes are needed
      Key,         // key
      Character,   // ch, a character typed
      Drop,        // no key of the program
      String,      // an OSC or DCS string begins
      Paste,       // a bracketed paste begins
    };
    Is is = Is::Unfinished;
    std::size_t used = 0;  // the bytes it takes; those after them are read anew
    std::string key;
    char32_t ch = 0;
    // Unfinished: the byte from whose arrival the wait is timed, whether the wait is the escape
    // delay (else the sequence limit), and whether the first byte is then Esc (else all drop).
    std::size_t timedFrom = 0;
    bool escapeDelay = false;
    bool escOnExpiry = false;

    static Verdict Taking(Is is, std::size_t used) {
      Verdict v;
      v.is = is;
      v.used = used;
      return v;
    }
    static Verdict KeyOf(std::string key, std::size_t used) {
      Verdict v = Taking(Is::Key, used);
      v.key = std::move(key);
      return v;
    }
    static Verdict CharacterOf(char32_t ch, std::size_t used) {
      Verdict v = Taking(Is::Character, used);
      v.ch = ch;
      return v;
    }
    static Verdict Waiting(std::size_t timedFrom, bool escapeDelay, bool escOnExpiry = false) {
      Verdict v;
      v.timedFrom = timedFrom;
      v.escapeDelay = escapeDelay;
      v.escOnExpiry = escOnExpiry;
      return v;
    }
  };

  // How bytes are taken now: into the buffer of an unfinished key, or by a sequence that is
  // followed byte by byte.
  enum class Mode { Buffer, LongSequence, String, Paste };

  Verdict Parse(std::string_view bytes) const;
  Verdict ParseEsc(std::string_view bytes) const;
  Verdict ParseCsi(std::string_view bytes, std::size_t at, bool alt) const;
  Verdict ParseSs3(std::string_view bytes, std::size_t at, bool alt) const;
  Verdict ParseMouse(std::string_view bytes, std::size_t at, std::size_t data) const;
  static Verdict ParseUtf8(std::string_view bytes, std::size_t at);
  Verdict Finish(std::string_view sequence, std::size_t used, bool alt) const;

  void Take(unsigned char byte, Time now);
  void StepBuffer(unsigned char byte, Time now);
  void Settle();
  void StepLongSequence(unsigned char byte, Time now);
  void StepString(unsigned char byte, Time now);
  void StepPaste(unsigned char byte, Time now);
  void PasteByte(unsigned char byte);
  void PasteCharacter(char32_t ch);
  void EndPaste();

  void Expire(Time now);
  std::optional<Time> Deadline() const;
  void Character(char32_t ch);
  void Emit(Result::Kind kind, std::string key = {});
  std::optional<std::string> Lookup(std::string_view sequence) const;

  Settings settings_;
  std::map<std::string, std::string, std::less<>> terminalKeys_;
  std::deque<Result> out_;
  Mode mode_ = Mode::Buffer;

  // Mode::Buffer: the bytes of the key in progress (kept short), each with its moment.
  std::string buffer_;
  std::vector<Time> arrived_;
  // Mode::LongSequence and Mode::String: when the sequence began.
  Time since_{};
  // Mode::LongSequence: the lowest byte of its parameters (CSI and SS3 differ).
  unsigned char lowestParameter_ = 0x20;
  // Mode::String: an ESC came, and when (it ends the string, or begins a new sequence).
  bool stringEsc_ = false;
  Time stringEscAt_{};
  // Mode::Paste: the text so far, a CR whose line end is not yet known to be CR LF or CR CR,
  // the bytes of the end marker matched so far, a character's first bytes, the last byte's
  // moment.
  std::string paste_;
  bool pasteCr_ = false;
  std::size_t pasteMarker_ = 0;
  std::string pasteUtf8_;
  Time pasteLast_{};
};

// The escape delay that an ESCDELAY setting asks for (milliseconds); the default without one or
// with one that is not a number.
KeyReader::Ms EscDelayFromSetting(const char* value);

}  // namespace kdl
