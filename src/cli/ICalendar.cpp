#include "cli/ICalendar.h"

#include <array>
#include <utility>

namespace kdl::cli {

namespace {

constexpr size_t MaxLineOctets = 75;

bool ContinuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends a content line, folded, with its CR LF.
void AppendFolded(std::string& out, std::string_view line) {
  size_t room = MaxLineOctets;  // octets the current physical line may still take
  size_t from = 0;
  while (line.size() - from > room) {
    size_t cut = from + room;
    while (cut > from && ContinuesSequence(line[cut])) --cut;  // not inside a character
    out.append(line, from, cut - from);
    out += "\r\n ";
    from = cut;
    room = MaxLineOctets - 1;  // the blank that begins a continuation counts
  }
  out.append(line, from, std::string_view::npos);
  out += "\r\n";
}

void AppendDigits(std::string& out, int n, int width) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && length < 11);
  for (int i = length; i < width; ++i) out += '0';
  while (length > 0) out += digits[--length];
}

// The bytes a TEXT value escapes (or, for CR, leaves out).
constexpr std::array<bool, 256> Escaped = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\\;,\n\r")) table[c] = true;
  return table;
}();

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
  AppendDigits(out, t.year, 4);
  AppendDigits(out, t.month, 2);
  AppendDigits(out, t.day, 2);
  out += 'T';
  AppendDigits(out, t.hour, 2);
  AppendDigits(out, t.minute, 2);
  out += "00";
}

// The content lines of the calendar, each made in one buffer and folded onto the text.
class Lines {
 public:
  void Add(std::string_view name, std::string_view value) {
    Start(name);
    line_ += value;
    AppendFolded(text, line_);
  }
  void AddText(std::string_view name, std::string_view value) {
    Start(name);
    AppendEscaped(line_, value);
    AppendFolded(text, line_);
  }
  void AddTime(std::string_view name, const LocalDateTime& t) {
    Start(name);
    AppendFloating(line_, t);
    AppendFolded(text, line_);
  }
  std::string text;

 private:
  void Start(std::string_view name) {
    line_.assign(name);
    line_ += ':';
  }
  std::string line_;
};

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendEscaped(out, text);
  return out;
}

std::string FoldContentLine(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 64 * 3 + 2);
  AppendFolded(out, line);
  return out;
}

std::string FloatingDateTime(const LocalDateTime& t) {
  std::string out;
  out.reserve(15);
  AppendFloating(out, t);
  return out;
}

std::string WriteCalendar(const std::vector<CalendarEvent>& events,
                          const CalendarSettings& settings) {
  Lines out;
  size_t size = 256;
  for (const CalendarEvent& e : events) {
    size += 300 + e.uid.size() + e.summary.size() * 2 + e.location.size() + e.description.size();
  }
  out.text.reserve(size + size / 64);
  out.Add("BEGIN", "VCALENDAR");
  out.Add("VERSION", "2.0");
  out.Add("PRODID", "-//KDL//Teleminder viewing schedule//EN");
  out.Add("CALSCALE", "GREGORIAN");
  for (const CalendarEvent& e : events) {
    out.Add("BEGIN", "VEVENT");
    out.AddText("UID", e.uid);
    out.Add("DTSTAMP", settings.stamp);
    out.AddTime("DTSTART", e.start);
    if (settings.durationMinutes >= 0) {
      out.Add("DURATION", "PT" + std::to_string(settings.durationMinutes) + "M");
    }
    out.AddText("SUMMARY", e.summary);
    if (!e.location.empty()) out.AddText("LOCATION", e.location);
    if (!e.description.empty()) out.AddText("DESCRIPTION", e.description);
    if (settings.alarmMinutes >= 0) {
      out.Add("BEGIN", "VALARM");
      out.Add("ACTION", "DISPLAY");
      out.AddText("DESCRIPTION", e.summary);
      out.Add("TRIGGER", "-PT" + std::to_string(settings.alarmMinutes) + "M");
      out.Add("END", "VALARM");
    }
    out.Add("END", "VEVENT");
  }
  out.Add("END", "VCALENDAR");
  return std::move(out.text);
}

}  // namespace kdl::cli
