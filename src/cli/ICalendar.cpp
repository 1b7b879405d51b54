#include "cli/ICalendar.h"

#include <cstdio>
#include <utility>

namespace kdl::cli {

namespace {

constexpr size_t MaxLineOctets = 75;

bool ContinuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

class Lines {
 public:
  void Add(std::string_view name, std::string_view value) {
    std::string line(name);
    line += ':';
    line += value;
    text += FoldContentLine(line);
  }
  std::string text;
};

std::string Digits(int n, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, n);
  return buffer;
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\':
      case ';':
      case ',':
        out += '\\';
        out += c;
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FoldContentLine(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 64 * 3 + 2);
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
  return out;
}

std::string FloatingDateTime(const LocalDateTime& t) {
  return Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + "T" + Digits(t.hour, 2) +
         Digits(t.minute, 2) + "00";
}

std::string WriteCalendar(const std::vector<CalendarEvent>& events,
                          const CalendarSettings& settings) {
  Lines out;
  out.text.reserve(events.size() * 256 + 256);
  out.Add("BEGIN", "VCALENDAR");
  out.Add("VERSION", "2.0");
  out.Add("PRODID", "-//KDL//Teleminder viewing schedule//EN");
  out.Add("CALSCALE", "GREGORIAN");
  for (const CalendarEvent& e : events) {
    out.Add("BEGIN", "VEVENT");
    out.Add("UID", EscapeText(e.uid));
    out.Add("DTSTAMP", settings.stamp);
    out.Add("DTSTART", FloatingDateTime(e.start));
    if (settings.durationMinutes >= 0) {
      out.Add("DURATION", "PT" + std::to_string(settings.durationMinutes) + "M");
    }
    out.Add("SUMMARY", EscapeText(e.summary));
    if (!e.location.empty()) out.Add("LOCATION", EscapeText(e.location));
    if (!e.description.empty()) out.Add("DESCRIPTION", EscapeText(e.description));
    if (settings.alarmMinutes >= 0) {
      out.Add("BEGIN", "VALARM");
      out.Add("ACTION", "DISPLAY");
      out.Add("DESCRIPTION", EscapeText(e.summary));
      out.Add("TRIGGER", "-PT" + std::to_string(settings.alarmMinutes) + "M");
      out.Add("END", "VALARM");
    }
    out.Add("END", "VEVENT");
  }
  out.Add("END", "VCALENDAR");
  return std::move(out.text);
}

}  // namespace kdl::cli
