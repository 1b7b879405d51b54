// The input of import-xmltv from outside: a channel map file (CHANNELS) and an XMLTV listing of
// arbitrary bytes, read as the import reads them: the map through ChannelMap (and each of its
// lines as a --map option, as the input chooses), the listing through InputFile and the XMLTV
// reader, each programme's start through the XMLTV time parser and its channel through the map
// and the channel's display names.
//
// Input: byte 1 flags (1 the listing is written compressed with gzip, 2 the map's lines are
// also given as --map options); then the map's bytes, "\0LISTING\0" and the listing's bytes.
// Without the separator the whole rest is the listing and there is no map.
//
// What must hold: the map and the listing are read to their end or refused with the error of
// their kind, whose text names the file and a line within it ("CHANNELS:LINE: ...",
// "listing.xml:LINE: ...", "cannot read NAME: ..." for damaged gzip data), on one line; nothing
// else is thrown.
// Every text handed out is valid UTF-8; a channel is at most two bytes, holds no line feed and
// makes a showtime token with any DDHHMM that the showtime rules accept; no file beside the listing
// is read (a DTD and an external entity's file holding a marked text wait beside it: a marked
// text that does not come again when the listing is read without them is a finding). A time that
// parses is the start of a minute and the same instant when written back in UTC; one without a
// zone or at +0000 is read as its own digits, to the minute.
#pragma once

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "cli/ChannelMap.h"
#include "cli/CommandLine.h"
#include "cli/XmltvReader.h"
#include "cli/XmltvTime.h"
#include "harness/Harness.h"
#include "platform/files/InputFile.h"
#include "platform/files/LibXml2.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::fuzz {

// What the files beside the listing hold: a title that shows one of them was read.
inline constexpr std::string_view NotToBeRead = "KDL-FUZZ-NOT-TO-BE-READ";

// True for UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
inline bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more;
    char32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

// "NAME:LINE: what" on one line, LINE a number from `first` to `last`.
inline bool NamesItsLine(const std::string& message, std::string_view name, long first, long last) {
  if (message.find('\n') != std::string::npos) return false;
  if (message.compare(0, name.size(), name) != 0 || message.size() <= name.size() ||
      message[name.size()] != ':') {
    return false;
  }
  size_t at = name.size() + 1;
  long line = 0;
  const size_t digits = at;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && at - digits < 12) {
    line = line * 10 + (message[at++] - '0');
  }
  return at > digits && line >= first && line <= last && message.compare(at, 2, ": ") == 0 &&
         message.size() > at + 2;
}

// The instant as YYYYMMDDhhmmss in UTC; nullopt outside the years 0000 to 9999.
inline std::optional<std::string> UtcDigits(long long instant) {
  using namespace std::chrono;
  const sys_seconds t{seconds{instant}};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{t - day};
  const int y = static_cast<int>(ymd.year());
  if (y < 0 || y > 9999) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", y,
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return std::string(text);
}

// What is wrong with the time parser's answer for one text; empty when nothing is.
inline std::string CheckTime(std::string_view text) {
  const std::optional<long long> instant = cli::ParseXmltvTime(text);
  if (!instant) return {};
  // The seconds are dropped: every instant is a minute's start.
  if (*instant % 60 != 0) {
    return "the time '" + Shown(text) + "' is " + std::to_string(*instant) +
           ", not the start of a minute";
  }
  const std::optional<std::string> digits = UtcDigits(*instant);
  if (!digits) return {};  // an offset took it past the years that can be written
  const std::optional<long long> again = cli::ParseXmltvTime(*digits + " +0000");
  if (again != instant) {
    return "the time '" + Shown(text) + "' is " + std::to_string(*instant) + ", but " + *digits +
           " +0000 is " + (again ? std::to_string(*again) : std::string("no time"));
  }
  // Without a zone, or at +0000, the digits are the UTC time itself, to the minute.
  std::string_view plain = text;
  while (!plain.empty() && (plain.front() == ' ' || plain.front() == '\t')) plain.remove_prefix(1);
  while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t')) plain.remove_suffix(1);
  if (plain.ends_with("+0000")) plain.remove_suffix(5);
  while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t')) plain.remove_suffix(1);
  if ((plain.size() == 12 || plain.size() == 14) &&
      plain.find_first_not_of("0123456789") == std::string_view::npos &&
      plain.substr(0, 12) != std::string_view(*digits).substr(0, 12)) {
    return "the time '" + Shown(text) + "' was read as " + *digits;
  }
  return {};
}

inline std::string Gzipped(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Checks what the reader hands out as it comes.
class CheckingSink : public cli::XmltvSink {
 public:
  explicit CheckingSink(const cli::ChannelMap& map) : map_(map) {}

  void Channel(const cli::XmltvChannel& c) override {
    ++elements;
    Text("a channel id", c.id);
    for (const std::string& name : c.displayNames) Text("a display name", name);
    CheckChannel(c.id, c.displayNames);
    names_ = c.displayNames;
    lastId_ = c.id;
  }
  void Programme(const cli::XmltvProgramme& p) override {
    ++elements;
    Text("a start", p.start);
    Text("a programme's channel", p.channel);
    for (const std::string& title : p.titles) Text("a title", title);
    if (finding.empty()) finding = CheckTime(p.start);
    CheckChannel(p.channel, p.channel == lastId_ ? names_ : std::vector<std::string>{});
  }

  std::string finding;
  long elements = 0;
  bool sawMark = false;  // a text held the text of the files beside the listing

 private:
  void Text(const char* what, const std::string& text) {
    if (!finding.empty()) return;
    if (!IsUtf8(text)) finding = std::string(what) + " is not UTF-8: " + Shown(text);
    if (text.find(NotToBeRead) != std::string::npos) sawMark = true;
  }
  void CheckChannel(const std::string& id, const std::vector<std::string>& names) {
    if (!finding.empty()) return;
    const std::optional<std::string> channel = map_.Resolve(id, names);
    if (!channel) return;
    // A line feed would end the data line of CURRFIL inside the token.
    if (channel->size() > 2 || channel->find('\n') != std::string::npos ||
        !ShowtimeIsValid(*channel + "011200") || !ShowtimeIsValid(*channel + "390000")) {
      finding = "the channel " + Shown(*channel) + " of '" + Shown(id) +
                "' makes no showtime token that CURRFIL can hold";
    }
  }

  const cli::ChannelMap& map_;
  std::vector<std::string> names_;
  std::string lastId_;
};

inline long LinesOf(std::string_view text) {
  long lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

struct ListingRead {
  std::string finding;
  long elements = 0;
  bool sawMark = false;
};

// Reads the listing's bytes as listing.xml in a fresh directory, with a DTD and an entity file
// beside it that hold marked texts (`sideFiles`), or alone.
inline ListingRead ReadListing(const cli::ChannelMap& map, const std::string& bytes, bool packed,
                               long lines, bool sideFiles) {
  test::Harness h;  // a fresh directory, the current one while the listing is read
  if (sideFiles) {
    h.WriteFile("xmltv.dtd", "<!ENTITY nbsp \"" + std::string(NotToBeRead) + "\">\n");
    h.WriteFile("secret.txt", NotToBeRead);
  }
  h.WriteFile("listing.xml", bytes);
  CheckingSink sink(map);
  ListingRead read;
  try {
    InputFile input("listing.xml");
    cli::ReadXmltv(input, sink);
  } catch (const cli::XmltvError& e) {
    if (!NamesItsLine(e.what(), "listing.xml", 0, lines)) {
      read.finding = "the listing's error names no line of it: " + Shown(e.what());
    }
  } catch (const InputFailure& e) {
    const std::string_view what = e.what();
    if (!packed || !what.starts_with("cannot read listing.xml: ") ||
        what.find('\n') != std::string_view::npos) {
      read.finding = "a read failure that does not come from damaged gzip data: " + Shown(what);
    }
  } catch (const LibraryMissing& e) {
    read.finding = std::string("libxml2 could not be loaded: ") + e.what();
  } catch (const std::exception& e) {
    read.finding = std::string("the listing threw ") + e.what();
  }
  if (read.finding.empty()) read.finding = sink.finding;
  read.elements = sink.elements;
  read.sawMark = sink.sawMark;
  return read;
}

inline std::string Xmltv(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const unsigned flags = in.Byte();
  const bool compress = flags & 1, asOptions = flags & 2;
  const std::string_view rest = in.Rest();
  constexpr std::string_view separator("\0LISTING\0", 9);
  const size_t cut = rest.find(separator);
  const std::string_view mapText = cut == std::string_view::npos ? "" : rest.substr(0, cut);
  const std::string_view listing =
      cut == std::string_view::npos ? rest : rest.substr(cut + separator.size());

  cli::ChannelMap map;
  if (cut != std::string_view::npos) {
    test::Harness h;  // a fresh directory, the current one while the map is read
    h.WriteFile("CHANNELS", mapText);
    // A map compressed with gzip is read as its content, whose lines are not known here.
    const bool packedMap = mapText.starts_with("\x1f\x8b");
    try {
      InputFile file("CHANNELS");
      map.AddFile(file);
    } catch (const cli::ChannelMapError& e) {
      if (!NamesItsLine(e.what(), "CHANNELS", 1, packedMap ? 1L << 40 : LinesOf(mapText))) {
        return "the map's error names no line of it: " + Shown(e.what());
      }
    } catch (const InputFailure& e) {
      if (!packedMap || !std::string_view(e.what()).starts_with("cannot read CHANNELS: ")) {
        return std::string("the map could not be read: ") + e.what();
      }
    } catch (const std::exception& e) {
      return std::string("the map threw ") + e.what();
    }
  }
  if (asOptions) {
    std::string_view lines = mapText;
    while (!lines.empty()) {
      const size_t end = lines.find('\n');
      const std::string_view line = lines.substr(0, end);
      lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
      try {
        map.AddOption(line);
      } catch (const cli::UsageError& e) {
        if (std::string_view(e.what()).find("--map") == std::string_view::npos) {
          return "a --map refusal that does not name --map: " + Shown(e.what());
        }
      }
    }
  }

  const std::string bytes = compress ? Gzipped(listing) : std::string(listing);
  const bool packed = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
                      static_cast<unsigned char>(bytes[1]) == 0x8B;
  // Lines as the listing's encoding ends them (UTF-16 and EBCDIC too) are at most one a byte;
  // a compressed listing that the input brings has lines of a content not known here.
  const long lines = packed && !compress ? 1L << 40 : static_cast<long>(listing.size()) + 1;
  ListingRead read = ReadListing(map, bytes, packed, lines, true);
  if (!read.finding.empty()) return read.finding;
  // Each element takes at least "<channel/>" of the content; an entity holds no markup.
  if (!packed && read.elements > static_cast<long>(listing.size() / 10)) {
    return "the reader gave " + std::to_string(read.elements) + " elements of " +
           std::to_string(listing.size()) + " bytes";
  }
  // The marked text came from the listing itself when it comes without the files too.
  if (read.sawMark && !ReadListing(map, bytes, packed, lines, false).sawMark) {
    return "the reader handed out the text of a file beside the listing";
  }
  return {};
}

}  // namespace kdl::fuzz
