#include "cli/ICalendar.h"

#include <algorithm>
#include <array>

#include "records/Utf8.h"

namespace kdl::cli {

namespace {

constexpr size_t MaxLineOctets = 75;

// Writes n as `width` digits (n from 0 to 10^width - 1) at `to`.
void PutDigits(char* to, int n, int width) {
  for (int i = width - 1; i >= 0; --i, n /= 10) to[i] = static_cast<char>('0' + n % 10);
}

// The bytes a TEXT value escapes (or, for CR, leaves out).
constexpr std::array<bool, 256> Escaped = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\\;,\n\r")) table[c] = true;
  return table;
}();

}  // namespace

void AppendContentLine(std::string& out, std::string_view line) {
  // Written in place, into room for the most physical lines the line can take.
  const size_t from = out.size();
  out.resize(from + line.size() + 3 * (line.size() / (MaxLineOctets - 4) + 1) + 2);
  char* to = out.data() + from;
  size_t room = MaxLineOctets;  // octets the current physical line may still take
  size_t at = 0;
  while (line.size() - at > room) {
    size_t cut = at + room;
    while (cut > at && IsUtf8Continuation(line[cut])) --cut;  // not inside a character
    if (cut == at) cut = at + room;  // no character starts here (not UTF-8): cut anyway
    to = std::copy(line.data() + at, line.data() + cut, to);
    *to++ = '\r';
    *to++ = '\n';
    *to++ = ' ';
    at = cut;
    room = MaxLineOctets - 1;  // the blank that begins a continuation counts
  }
  to = std::copy(line.data() + at, line.data() + line.size(), to);
  *to++ = '\r';
  *to++ = '\n';
  out.resize(static_cast<size_t>(to - out.data()));
}

void AppendEscaped(std::string& out, std::string_view text) {
  // Written straight into room for the worst case (every byte escaped), then cut to size.
  const size_t start = out.size();
  out.resize(start + 2 * text.size());
  char* to = out.data() + start;
  for (const char c : text) {
    if (!Escaped[static_cast<unsigned char>(c)]) {
      *to++ = c;
    } else if (c != '\r') {
      *to++ = '\\';
      *to++ = c == '\n' ? 'n' : c;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

void AppendFloating(std::string& out, const LocalDateTime& t) {
  const CalendarDate& d = t.date;
  if (d.year > 9999) out += std::to_string(d.year / 10000);  // as many digits as it takes
  char text[15];
  PutDigits(text, d.year % 10000, 4);
  PutDigits(text + 4, d.month, 2);
  PutDigits(text + 6, d.day, 2);
  text[8] = 'T';
  PutDigits(text + 9, t.hour, 2);
  PutDigits(text + 11, t.minute, 2);
  text[13] = text[14] = '0';
  out.append(text, sizeof text);
}

std::string UtcStamp(long long seconds) {
  const CalendarDate date = UtcDateOf(seconds);
  const int time = static_cast<int>(seconds - DaysFromCivil(date) * 86400);  // 0 to 86399
  char text[16];
  PutDigits(text, date.year % 10000, 4);
  PutDigits(text + 4, date.month, 2);
  PutDigits(text + 6, date.day, 2);
  text[8] = 'T';
  PutDigits(text + 9, time / 3600, 2);
  PutDigits(text + 11, time / 60 % 60, 2);
  PutDigits(text + 13, time % 60, 2);
  text[15] = 'Z';
  return std::string(text, sizeof text);
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendEscaped(out, text);
  return out;
}

std::string FoldContentLine(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 64 * 3 + 2);
  AppendContentLine(out, line);
  return out;
}

void AppendCalendarStart(std::string& out) {
  out +=
      "BEGIN:VCALENDAR\r\n"
      "VERSION:2.0\r\n"
      "PRODID:-//KDL//Teleminder viewing schedule//EN\r\n"
      "CALSCALE:GREGORIAN\r\n";
}

void AppendCalendarEnd(std::string& out) {
  out += "END:VCALENDAR\r\n";
}

void ContentLine::Add(std::string& out, std::string_view name, std::string_view value, bool text) {
  std::string& line = Start(name);
  if (text) {
    AppendEscaped(line, value);
  } else {
    line += value;
  }
  FoldOnto(out);
}

}  // namespace kdl::cli
