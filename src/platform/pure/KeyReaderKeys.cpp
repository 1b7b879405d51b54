// The keys of the common forms of the terminals' sequences: the arrows, Home, End, Ins, Del,
// PgUp, PgDn, F1-F10 and the keypad, in their CSI, SS3 and Linux console forms.
#include "platform/pure/KeyReaderKeys.h"

#include "base/Tables.h"

namespace kdl {

namespace {

constexpr unsigned char Esc = 0x1B;

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
std::string Plain(int code) {
  return std::string(1, static_cast<char>(code));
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

}  // namespace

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

}  // namespace kdl
