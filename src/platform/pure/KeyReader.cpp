// The key reader as a byte-at-a-time state machine: each byte either continues the sequence or
// character in progress, finishes it (a key or a drop), or breaks it off (a drop, and the byte
// is read anew from the ground state). Time only decides what a sequence left waiting means,
// and Expire acts on that before any later byte is read, so a byte that came after the escape
// delay never joins the ESC before it.
#include "platform/pure/KeyReader.h"

#include <cstdlib>
#include <utility>

#include "base/Tables.h"
#include "platform/pure/Cp437.h"

namespace kdl {

namespace {

constexpr unsigned char Esc = 0x1B;
constexpr unsigned char Bel = 0x07;
// Longer sequences than this are no key of any terminal; their bytes are not kept.
constexpr std::size_t LongestSequence = 32;
constexpr long LongestEscDelayMs = 10000;

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
std::string Plain(int code) {
  return std::string(1, static_cast<char>(code));
}

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}

// ESC [ n ~
std::optional<std::string> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Extended(scan::Home);
    case 2:
      return Extended(scan::Ins);
    case 3:
      return Extended(scan::Del);
    case 4:
    case 8:
      return Extended(scan::End);
    case 5:
      return Extended(scan::PgUp);
    case 6:
      return Extended(scan::PgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Extended(scan::F1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Extended(scan::F1 + 5 + n - 17);
    default:
      return std::nullopt;  // F11 and up, paste markers, and the rest
  }
}

// The final letter of ESC [ x or ESC O x, the same in both forms.
std::optional<std::string> CursorKey(unsigned char final) {
  switch (final) {
    case 'A':
      return Extended(scan::Up);
    case 'B':
      return Extended(scan::Down);
    case 'C':
      return Extended(scan::Right);
    case 'D':
      return Extended(scan::Left);
    case 'H':
      return Extended(scan::Home);
    case 'F':
      return Extended(scan::End);
    default:
      return std::nullopt;
  }
}

// ESC O x: the vt100's function keys, and the keypad in application mode, whose keys mean what
// they mean on a PC keypad without NumLock (7 Home, 8 Up, 9 PgUp ...; 5 nothing).
std::optional<std::string> Ss3Key(unsigned char final) {
  if (std::optional<std::string> key = CursorKey(final)) return key;
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(scan::F1 + final - 'P');
    case 'M':
      return Plain(KeyReturn);
    case 'w':
      return Extended(scan::Home);
    case 'x':
      return Extended(scan::Up);
    case 'y':
      return Extended(scan::PgUp);
    case 't':
      return Extended(scan::Left);
    case 'v':
      return Extended(scan::Right);
    case 'q':
      return Extended(scan::End);
    case 'r':
      return Extended(scan::Down);
    case 's':
      return Extended(scan::PgDn);
    case 'p':
      return Extended(scan::Ins);
    case 'n':
      return Extended(scan::Del);
    case 'j':
      return Plain('*');
    case 'k':
      return Plain('+');
    case 'l':
      return Plain(',');
    case 'm':
      return Plain('-');
    case 'o':
      return Plain('/');
    case 'X':
      return Plain('=');
    default:
      return std::nullopt;
  }
}

// The key of a whole sequence in its common forms. Parameters other than a plain key number
// (modifiers, mouse coordinates) and intermediate bytes mean no key.
std::optional<std::string> CommonKey(std::string_view sequence) {
  if (sequence.size() < 3 || static_cast<unsigned char>(sequence[0]) != Esc) return std::nullopt;
  const auto final = static_cast<unsigned char>(sequence.back());
  const std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (sequence[1] == 'O') return body.empty() ? Ss3Key(final) : std::nullopt;
  if (sequence[1] != '[') return std::nullopt;
  if (body == "[") {  // the Linux console's F1-F5
    if (final >= 'A' && final <= 'E') return Extended(scan::F1 + final - 'A');
    return std::nullopt;
  }
  if (body.empty()) return CursorKey(final);
  if (final != '~' || body.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : body) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return TildeKey(n);
}

}  // namespace

KeyReader::KeyReader(Settings settings) : settings_(settings) {}

void KeyReader::AddSequence(std::string_view bytes, std::string key) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != Esc) return;
  terminalKeys_[std::string(bytes)] = std::move(key);
}

void KeyReader::Feed(std::string_view bytes, Time now) {
  Expire(now);
  for (char c : bytes) Step(static_cast<unsigned char>(c), now);
}

KeyReader::Result KeyReader::Next(Time now) {
  Expire(now);
  if (!out_.empty()) {
    Result r = std::move(out_.front());
    out_.pop_front();
    return r;
  }
  Result r;
  if (std::optional<Time> deadline = Deadline()) {
    r.kind = Result::Kind::Pending;
    r.askBy = *deadline;
  }
  return r;
}

std::optional<KeyReader::Time> KeyReader::Deadline() const {
  switch (state_) {
    case State::Ground:
      return std::nullopt;
    case State::Esc:
    case State::EscEsc:
    case State::Utf8:
      return since_ + settings_.escDelay;
    default:
      return since_ + settings_.sequenceLimit;
  }
}

void KeyReader::Expire(Time now) {
  const std::optional<Time> deadline = Deadline();
  if (!deadline || now < *deadline) return;
  switch (state_) {
    case State::EscEsc:
      Emit(Plain(KeyEsc));
      [[fallthrough]];
    case State::Esc:
      Emit(Plain(KeyEsc));
      break;
    default:  // an unfinished sequence or character
      Drop();
      break;
  }
  state_ = State::Ground;
  withAlt_ = false;
}

void KeyReader::DropSequence() {
  Drop();
  state_ = State::Ground;
  withAlt_ = false;
}

void KeyReader::Emit(std::string key) {
  Result r;
  r.kind = Result::Kind::Key;
  r.key = std::move(key);
  out_.push_back(std::move(r));
}

void KeyReader::Drop() {
  Result r;
  r.kind = Result::Kind::Dropped;
  out_.push_back(std::move(r));
}

std::optional<std::string> KeyReader::Lookup(const std::string& sequence) const {
  if (auto it = terminalKeys_.find(sequence); it != terminalKeys_.end()) return it->second;
  return CommonKey(sequence);
}

void KeyReader::StartSequence(State state, unsigned char byte, Time now) {
  state_ = state;
  since_ = now;
  sequence_.assign(1, static_cast<char>(Esc));
  sequence_.push_back(static_cast<char>(byte));
  overlong_ = false;
}

// The sequence in sequence_ is complete: its key, or a drop.
void KeyReader::FinishSequence() {
  std::optional<std::string> key;
  if (!overlong_) key = Lookup(sequence_);
  if (key && !withAlt_) {
    Emit(std::move(*key));
    state_ = State::Ground;
    withAlt_ = false;
  } else {
    DropSequence();
  }
}

void KeyReader::Character(char32_t ch) {
  std::optional<std::string> key;
  switch (ch) {
    case 0:
      break;  // would read as the start of an extended key
    case 10:
    case 13:
      key = Plain(KeyReturn);
      break;
    case 8:
    case 127:
      key = Plain(KeyBackspace);
      break;
    default:
      if (std::optional<unsigned char> code = UnicodeToCp437(ch); code && *code != 0) {
        key = Plain(*code);
      }
      break;
  }
  if (key && !withAlt_) {
    Emit(std::move(*key));
  } else {
    Drop();
  }
  withAlt_ = false;
}

void KeyReader::StepUtf8(unsigned char byte, Time now) {
  if (state_ == State::Utf8) {
    if (byte < utf8Low_ || byte > utf8High_) {  // the character is cut short
      DropSequence();
      Step(byte, now);
      return;
    }
    utf8Char_ = (utf8Char_ << 6) | (byte & 0x3F);
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    if (--utf8Left_ == 0) {
      state_ = State::Ground;
      Character(utf8Char_);
    }
    return;
  }
  // The first byte, with the range its second byte must fall in (which shuts out overlong
  // forms, surrogates and code points beyond U+10FFFF).
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Left_ = 1;
    utf8Char_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Left_ = 2;
    utf8Char_ = byte & 0x0F;
    if (byte == 0xE0) utf8Low_ = 0xA0;
    if (byte == 0xED) utf8High_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Left_ = 3;
    utf8Char_ = byte & 0x07;
    if (byte == 0xF0) utf8Low_ = 0x90;
    if (byte == 0xF4) utf8High_ = 0x8F;
  } else {  // cannot begin a character
    Drop();
    withAlt_ = false;
    return;
  }
  state_ = State::Utf8;
  since_ = now;
}

void KeyReader::Step(unsigned char byte, Time now) {
  switch (state_) {
    case State::Ground:
      if (byte == Esc) {
        state_ = State::Esc;
        since_ = now;
      } else if (byte < 0x80) {
        Character(byte);
      } else if (settings_.utf8) {
        StepUtf8(byte, now);
      } else {
        Character(settings_.highBytes[byte - 0x80]);
      }
      return;

    case State::Esc:
      switch (byte) {
        case '[':
          StartSequence(State::Csi, byte, now);
          return;
        case 'O':
          StartSequence(State::Ss3, byte, now);
          return;
        case ']':
        case 'P':
          StartSequence(State::String, byte, now);
          return;
        case Esc:
          state_ = State::EscEsc;
          since_ = now;
          return;
        default:
          break;
      }
      state_ = State::Ground;
      if (byte < 0x80) {  // a key with Alt, unless the terminal's description says otherwise
        sequence_.assign(1, static_cast<char>(Esc));
        sequence_.push_back(static_cast<char>(byte));
        auto it = terminalKeys_.find(sequence_);
        if (it != terminalKeys_.end()) {
          Emit(it->second);
        } else {
          Drop();
        }
      } else {  // a character with Alt: dropped once it is whole
        withAlt_ = true;
        Step(byte, now);
      }
      return;

    case State::EscEsc:
      if (byte == '[' || byte == 'O') {  // a sequence with Alt
        StartSequence(byte == '[' ? State::Csi : State::Ss3, byte, now);
        withAlt_ = true;
        return;
      }
      Emit(Plain(KeyEsc));
      state_ = State::Esc;  // since_ is the second ESC's
      Step(byte, now);
      return;

    case State::Csi:
      if (IsParameterOrIntermediate(byte)) {
        if (sequence_.size() < LongestSequence) {
          sequence_.push_back(static_cast<char>(byte));
        } else {
          overlong_ = true;
        }
        return;
      }
      if (IsFinal(byte)) {
        if (sequence_.size() < LongestSequence) {
          sequence_.push_back(static_cast<char>(byte));
        } else {
          overlong_ = true;
        }
        if (!overlong_ && !terminalKeys_.count(sequence_)) {
          if (sequence_ == "\x1b[M") {  // an X10 mouse report: three data bytes follow
            state_ = State::Mouse;
            mouseBytes_ = 3;
            mouseUtf8_ = 0;
            return;
          }
          if (sequence_ == "\x1b[[") {
            state_ = State::ConsoleKey;
            return;
          }
        }
        FinishSequence();
        return;
      }
      break;  // broken off

    case State::ConsoleKey:
      if (IsFinal(byte)) {
        sequence_.push_back(static_cast<char>(byte));
        FinishSequence();
        return;
      }
      break;

    case State::Mouse:
      // Any byte is data; where the terminal writes positions as UTF-8, one may take two.
      if (mouseUtf8_ > 0) {
        mouseUtf8_ = 0;
        if (byte >= 0x80 && byte <= 0xBF) {
          if (mouseBytes_ == 0) DropSequence();
          return;
        }
        if (mouseBytes_ == 0) {
          DropSequence();
          Step(byte, now);
          return;
        }
      }
      --mouseBytes_;
      if (settings_.utf8 && byte >= 0xC2 && byte <= 0xDF) mouseUtf8_ = 1;
      if (mouseBytes_ == 0 && mouseUtf8_ == 0) DropSequence();
      return;

    case State::Ss3:
      if (byte >= 0x30 && byte <= 0x3F) {
        if (sequence_.size() < LongestSequence) {
          sequence_.push_back(static_cast<char>(byte));
        } else {
          overlong_ = true;
        }
        return;
      }
      if (IsFinal(byte)) {
        if (sequence_.size() < LongestSequence) sequence_.push_back(static_cast<char>(byte));
        FinishSequence();
        return;
      }
      break;

    case State::String:
      if (byte == Bel) {
        DropSequence();
      } else if (byte == Esc) {
        state_ = State::StringEsc;
        stringEscAt_ = now;
      }
      return;

    case State::StringEsc:
      if (byte == '\\') {
        DropSequence();
        return;
      }
      // A new sequence begins before the string ended: the string is dropped.
      Drop();
      state_ = State::Esc;
      since_ = stringEscAt_;
      Step(byte, now);
      return;

    case State::Utf8:
      StepUtf8(byte, now);
      return;
  }
  // The sequence in progress is broken off by a byte that cannot belong to it: what came so far
  // is dropped and the byte read anew.
  DropSequence();
  Step(byte, now);
}

KeyReader::Ms EscDelayFromSetting(const char* value) {
  if (value == nullptr || *value == '\0') return KeyReader::DefaultEscDelay;
  long ms = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return KeyReader::DefaultEscDelay;
    ms = ms * 10 + (*p - '0');
    if (ms > LongestEscDelayMs) ms = LongestEscDelayMs;
  }
  return KeyReader::Ms(ms);
}

}  // namespace kdl
