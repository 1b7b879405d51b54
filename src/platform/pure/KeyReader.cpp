// The key reader. Every byte goes to the step of the mode it finds: into the buffer of the key in
// progress, whose bytes are then judged again from the first (Settle), or to a sequence followed
// byte by byte. Time only decides what bytes left waiting mean, and Expire acts on that before
// any later byte is read, so a byte that came after the escape delay never joins the ESC before
// it.
#include "platform/pure/KeyReader.h"

#include <utility>

#include "base/Tables.h"
#include "platform/pure/Cp437.h"
#include "platform/pure/KeyReaderKeys.h"

namespace kdl {

namespace {

constexpr unsigned char Esc = 0x1B;
constexpr unsigned char Bel = 0x07;
// Longer sequences than this are no key of any terminal; their bytes are not kept.
constexpr std::size_t LongestSequence = 32;
constexpr long LongestEscDelayMs = 10000;

constexpr std::string_view PasteStart = "\x1b[200~";
constexpr std::string_view PasteEnd = "\x1b[201~";

std::string Plain(int code) {
  return std::string(1, static_cast<char>(code));
}

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}
bool IsSs3Parameter(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}

unsigned char At(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

KeyReader::KeyReader(Settings settings) : settings_(settings) {}

void KeyReader::AddSequence(std::string_view bytes, std::string key) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != Esc) return;
  terminalKeys_[std::string(bytes)] = std::move(key);
}

// --- Judging the buffer --------------------------------------------------------------------

KeyReader::Verdict KeyReader::Parse(std::string_view bytes) const {
  const unsigned char first = At(bytes, 0);
  if (first == Esc) return ParseEsc(bytes);
  if (first < 0x80) return Verdict::CharacterOf(first, 1);
  if (!settings_.utf8) return Verdict::CharacterOf(settings_.highBytes[first - 0x80], 1);
  return ParseUtf8(bytes, 0);
}

// ESC and what follows it.
KeyReader::Verdict KeyReader::ParseEsc(std::string_view bytes) const {
  if (bytes.size() == 1) return Verdict::Waiting(0, true, true);  // a lone ESC so far
  const unsigned char second = At(bytes, 1);
  switch (second) {
    case '[':
      return ParseCsi(bytes, 1, false);
    case 'O':
      return ParseSs3(bytes, 1, false);
    case ']':
    case 'P':
      return Verdict::Taking(Verdict::Is::String, 2);
    case Esc:
      if (bytes.size() == 2) return Verdict::Waiting(1, true, true);
      // ESC ESC [ and ESC ESC O begin a sequence with Alt; before anything else the first ESC
      // is Esc, and so is it before a paste (which has no Alt form: its text must not be typed).
      if (At(bytes, 2) == '[' || At(bytes, 2) == 'O') {
        Verdict v = At(bytes, 2) == '[' ? ParseCsi(bytes, 2, true) : ParseSs3(bytes, 2, true);
        if (v.is != Verdict::Is::Paste) return v;
      }
      return Verdict::KeyOf(Plain(KeyEsc), 1);
    default:
      break;
  }
  if (second < 0x80) {  // a key with Alt, unless the terminal's description says otherwise
    auto it = terminalKeys_.find(bytes.substr(0, 2));
    if (it != terminalKeys_.end()) return Verdict::KeyOf(it->second, 2);
    return Verdict::Taking(Verdict::Is::Drop, 2);
  }
  // A character with Alt: dropped once it is whole (or as far as it is no character).
  if (!settings_.utf8) return Verdict::Taking(Verdict::Is::Drop, 2);
  Verdict v = ParseUtf8(bytes, 1);
  if (v.is == Verdict::Is::Character) v.is = Verdict::Is::Drop;
  return v;
}

// ESC [ (bytes[at] is the [; with alt, an extra ESC came before): parameters and intermediates,
// then the final byte. ESC [ M is a mouse report and ESC [ [ a console key, unless the
// terminal's description has them.
KeyReader::Verdict KeyReader::ParseCsi(std::string_view bytes, std::size_t at, bool alt) const {
  for (std::size_t i = at + 1;; ++i) {
    if (i >= bytes.size()) return Verdict::Waiting(at, false);
    const unsigned char b = At(bytes, i);
    if (IsParameterOrIntermediate(b)) continue;
    if (!IsFinal(b))
      return Verdict::Taking(Verdict::Is::Drop, i);  // broken off: the byte is read anew
    const std::string_view sequence = bytes.substr(at - 1, i + 2 - at);
    if (!terminalKeys_.count(sequence)) {
      if (sequence == "\x1b[M") return ParseMouse(bytes, at, i + 1);
      if (sequence == "\x1b[[") {
        if (i + 1 >= bytes.size()) return Verdict::Waiting(at, false);
        if (!IsFinal(At(bytes, i + 1))) return Verdict::Taking(Verdict::Is::Drop, i + 1);
        return Finish(bytes.substr(at - 1, i + 3 - at), i + 2, alt);
      }
      if (sequence == PasteStart) return Verdict::Taking(Verdict::Is::Paste, i + 1);
    }
    return Finish(sequence, i + 1, alt);
  }
}

// ESC O (bytes[at] is the O): digits and the final byte.
KeyReader::Verdict KeyReader::ParseSs3(std::string_view bytes, std::size_t at, bool alt) const {
  for (std::size_t i = at + 1;; ++i) {
    if (i >= bytes.size()) return Verdict::Waiting(at, false);
    const unsigned char b = At(bytes, i);
    if (IsSs3Parameter(b)) continue;
    if (!IsFinal(b)) return Verdict::Taking(Verdict::Is::Drop, i);
    return Finish(bytes.substr(at - 1, i + 2 - at), i + 1, alt);
  }
}

// An X10 mouse report's three data bytes from bytes[data] on. Any byte is data; where the
// terminal writes positions as UTF-8, one may take two.
KeyReader::Verdict KeyReader::ParseMouse(std::string_view bytes, std::size_t at,
                                         std::size_t data) const {
  std::size_t i = data;
  for (int n = 1; n <= 3; ++n) {
    if (i >= bytes.size()) return Verdict::Waiting(at, false);
    const unsigned char b = At(bytes, i++);
    if (!settings_.utf8 || b < 0xC2 || b > 0xDF) continue;
    if (i >= bytes.size()) return Verdict::Waiting(at, false);
    if (At(bytes, i) >= 0x80 && At(bytes, i) <= 0xBF) {
      ++i;
    } else if (n == 3) {
      return Verdict::Taking(Verdict::Is::Drop, i);  // the byte after the report is read anew
    }
    // otherwise the byte is the next data byte
  }
  return Verdict::Taking(Verdict::Is::Drop, i);
}

// A UTF-8 character from bytes[at] on. Each byte is checked against the range it must fall in
// (which shuts out overlong forms, surrogates and code points beyond U+10FFFF); a byte that
// cannot begin a character drops by itself, and one that cannot continue it is read anew.
KeyReader::Verdict KeyReader::ParseUtf8(std::string_view bytes, std::size_t at) {
  const unsigned char first = At(bytes, at);
  int length = 0;
  char32_t ch = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    ch = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    ch = first & 0x0F;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    ch = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return Verdict::Taking(Verdict::Is::Drop, at + 1);
  }
  for (int k = 1; k < length; ++k) {
    const std::size_t i = at + static_cast<std::size_t>(k);
    if (i >= bytes.size()) return Verdict::Waiting(at, true);
    const unsigned char b = At(bytes, i);
    if (b < low || b > high) return Verdict::Taking(Verdict::Is::Drop, i);
    ch = (ch << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return Verdict::CharacterOf(ch, at + static_cast<std::size_t>(length));
}

// A whole sequence: its key, or a drop when it has none or came with Alt.
KeyReader::Verdict KeyReader::Finish(std::string_view sequence, std::size_t used, bool alt) const {
  std::optional<std::string> key = Lookup(sequence);
  if (key && !alt) return Verdict::KeyOf(std::move(*key), used);
  return Verdict::Taking(Verdict::Is::Drop, used);
}

std::optional<std::string> KeyReader::Lookup(std::string_view sequence) const {
  if (auto it = terminalKeys_.find(sequence); it != terminalKeys_.end()) return it->second;
  return CommonKey(sequence);
}

// --- Taking bytes --------------------------------------------------------------------------

void KeyReader::Feed(std::string_view bytes, Time now) {
  Expire(now);
  for (char c : bytes) Take(static_cast<unsigned char>(c), now);
}

void KeyReader::Take(unsigned char byte, Time now) {
  switch (mode_) {
    case Mode::Buffer:
      StepBuffer(byte, now);
      break;
    case Mode::LongSequence:
      StepLongSequence(byte, now);
      break;
    case Mode::String:
      StepString(byte, now);
      break;
    case Mode::Paste:
      StepPaste(byte, now);
      break;
  }
}

void KeyReader::StepBuffer(unsigned char byte, Time now) {
  buffer_.push_back(static_cast<char>(byte));
  arrived_.push_back(now);
  Settle();
}

// Hands out what the buffer holds as far as it is whole; what is left waits for more bytes.
void KeyReader::Settle() {
  while (!buffer_.empty()) {
    const Verdict v = Parse(buffer_);
    if (v.is == Verdict::Is::Unfinished) {
      if (buffer_.size() > LongestSequence) {  // a parameter list too long for any key
        mode_ = Mode::LongSequence;
        since_ = arrived_[v.timedFrom];
        lowestParameter_ = buffer_[v.timedFrom] == 'O' ? 0x30 : 0x20;
        buffer_.clear();
        arrived_.clear();
      }
      return;
    }
    // The bytes it leaves are read anew; the moment of its last byte starts a string or paste.
    const Time last = arrived_[v.used - 1];
    buffer_.erase(0, v.used);
    arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<long>(v.used));
    switch (v.is) {
      case Verdict::Is::Key:
        Emit(Result::Kind::Key, v.key);
        break;
      case Verdict::Is::Character:
        Character(v.ch);
        break;
      case Verdict::Is::Drop:
        Emit(Result::Kind::Dropped);
        break;
      case Verdict::Is::String:
        mode_ = Mode::String;
        since_ = last;
        stringEsc_ = false;
        break;
      case Verdict::Is::Paste:
        mode_ = Mode::Paste;
        pasteLast_ = last;
        break;
      case Verdict::Is::Unfinished:
        break;
    }
    if (mode_ != Mode::Buffer) {
      // A string or paste starts with the byte that completes its introducer, so nothing is
      // left in the buffer here; were anything left, it would belong to the sequence.
      const std::string rest = std::exchange(buffer_, {});
      const std::vector<Time> restArrived = std::exchange(arrived_, {});
      for (std::size_t i = 0; i < rest.size(); ++i) {
        Take(static_cast<unsigned char>(rest[i]), restArrived[i]);
      }
      return;
    }
  }
}

// A CSI or SS3 sequence whose parameters run on: its bytes are passed over up to the final byte.
void KeyReader::StepLongSequence(unsigned char byte, Time now) {
  if (byte >= lowestParameter_ && byte <= 0x3F) return;
  mode_ = Mode::Buffer;
  Emit(Result::Kind::Dropped);
  if (!IsFinal(byte)) StepBuffer(byte, now);  // broken off: the byte is read anew
}

// An OSC or DCS string: passed over up to BEL or ESC backslash.
void KeyReader::StepString(unsigned char byte, Time now) {
  if (stringEsc_) {
    mode_ = Mode::Buffer;
    Emit(Result::Kind::Dropped);
    if (byte == '\\') return;
    // A new sequence begins before the string ended: it starts at that ESC.
    buffer_.assign(1, static_cast<char>(Esc));
    arrived_.assign(1, stringEscAt_);
    StepBuffer(byte, now);
    return;
  }
  if (byte == Bel) {
    mode_ = Mode::Buffer;
    Emit(Result::Kind::Dropped);
  } else if (byte == Esc) {
    stringEsc_ = true;
    stringEscAt_ = now;
  }
}

// A bracketed paste: its text up to the end marker.
void KeyReader::StepPaste(unsigned char byte, Time now) {
  pasteLast_ = now;
  if (pasteMarker_ > 0 || byte == Esc) {
    if (byte == static_cast<unsigned char>(PasteEnd[pasteMarker_])) {
      if (++pasteMarker_ == PasteEnd.size()) EndPaste();
      return;
    }
    // What looked like the end marker is the paste's own text (its ESC is left out).
    const std::size_t matched = pasteMarker_;
    pasteMarker_ = 0;
    for (std::size_t k = 0; k < matched; ++k) PasteByte(static_cast<unsigned char>(PasteEnd[k]));
    if (byte == Esc) {
      pasteMarker_ = 1;
      return;
    }
  }
  PasteByte(byte);
}

void KeyReader::PasteByte(unsigned char byte) {
  if (byte < 0x80) {
    pasteUtf8_.clear();  // a character cut short: its bytes drop
    PasteCharacter(byte);
    return;
  }
  if (!settings_.utf8) {
    PasteCharacter(settings_.highBytes[byte - 0x80]);
    return;
  }
  pasteUtf8_.push_back(static_cast<char>(byte));
  while (!pasteUtf8_.empty()) {
    const Verdict v = ParseUtf8(pasteUtf8_, 0);
    if (v.is == Verdict::Is::Unfinished) return;
    if (v.is == Verdict::Is::Character) PasteCharacter(v.ch);
    pasteUtf8_.erase(0, v.used);
  }
}

void KeyReader::PasteCharacter(char32_t ch) {
  const auto add = [this](unsigned char code) {
    if (paste_.size() < LongestPaste) paste_.push_back(static_cast<char>(code));
  };
  // A line end is LF, CR LF, CR CR (as xterm pastes a CR LF) or a lone CR: one blank.
  if (ch == '\r') {
    if (pasteCr_) add(' ');
    pasteCr_ = !pasteCr_;
    return;
  }
  if (ch == '\n') {
    pasteCr_ = false;
    add(' ');
    return;
  }
  if (pasteCr_) {
    pasteCr_ = false;
    add(' ');
  }
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return;  // other control characters
  if (std::optional<unsigned char> code = UnicodeToCp437(ch);
      code && *code >= 0x20 && *code != 0x7F) {
    add(*code);
  }
}

void KeyReader::EndPaste() {
  if (pasteCr_) PasteCharacter('\n');
  mode_ = Mode::Buffer;
  if (paste_.empty()) {
    Emit(Result::Kind::Dropped);
  } else {
    Emit(Result::Kind::Paste, std::move(paste_));
  }
  paste_.clear();
  pasteCr_ = false;
  pasteMarker_ = 0;
  pasteUtf8_.clear();
}

// --- Time and results ----------------------------------------------------------------------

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
  switch (mode_) {
    case Mode::Buffer: {
      if (buffer_.empty()) return std::nullopt;
      const Verdict v = Parse(buffer_);
      return arrived_[v.timedFrom] + (v.escapeDelay ? settings_.escDelay : settings_.sequenceLimit);
    }
    case Mode::LongSequence:
    case Mode::String:
      return since_ + settings_.sequenceLimit;
    case Mode::Paste:
      return pasteLast_ + settings_.sequenceLimit;
  }
  return std::nullopt;
}

void KeyReader::Expire(Time now) {
  for (;;) {
    const std::optional<Time> deadline = Deadline();
    if (!deadline || now < *deadline) return;
    switch (mode_) {
      case Mode::Buffer:
        if (Parse(buffer_).escOnExpiry) {  // a lone ESC, or the first of ESC ESC
          Emit(Result::Kind::Key, Plain(KeyEsc));
          buffer_.erase(0, 1);
          arrived_.erase(arrived_.begin());
          Settle();
        } else {  // an unfinished sequence or character
          Emit(Result::Kind::Dropped);
          buffer_.clear();
          arrived_.clear();
        }
        break;
      case Mode::LongSequence:
      case Mode::String:
        Emit(Result::Kind::Dropped);
        mode_ = Mode::Buffer;
        break;
      case Mode::Paste:  // the end marker never came: the paste ends with what came
        EndPaste();
        break;
    }
  }
}

void KeyReader::Emit(Result::Kind kind, std::string key) {
  Result r;
  r.kind = kind;
  r.key = std::move(key);
  out_.push_back(std::move(r));
}

void KeyReader::Character(char32_t ch) {
  switch (ch) {
    case 0:
      break;  // would read as the start of an extended key
    case 10:
    case 13:
      Emit(Result::Kind::Key, Plain(KeyReturn));
      return;
    case 8:
    case 127:
      Emit(Result::Kind::Key, Plain(KeyBackspace));
      return;
    default:
      if (std::optional<unsigned char> code = UnicodeToCp437(ch); code && *code != 0) {
        Emit(Result::Kind::Key, Plain(*code));
        return;
      }
      break;
  }
  Emit(Result::Kind::Dropped);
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
