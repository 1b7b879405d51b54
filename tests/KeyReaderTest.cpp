// The key reader: these bytes, arriving with these gaps, give these keys.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pure/KeyReader.h"

namespace kdl {
namespace {

using Kind = KeyReader::Result::Kind;
using Ms = std::chrono::milliseconds;

// One piece of input: the bytes that arrive gapMs after the piece before.
struct Piece {
  // Gaps add up: the first piece counts from the reader's time zero, so gaps of 0, 200 and 200
  // arrive at 0, 200 and 400 ms.
  int gapMs;
  std::string bytes;
};

// What came out, as words: a character is itself ("<sp>" for a blank, "<N>" for any other code
// outside the printable ASCII), an extended key its name, a drop "<drop>".
std::string Word(const KeyReader::Result& r) {
  if (r.kind == Kind::Dropped) return "<drop>";
  if (r.kind == Kind::Paste) {  // its text, each code outside the printable ASCII as <N>
    std::string text;
    for (char ch : r.key) {
      const auto c = static_cast<unsigned char>(ch);
      // The cast to unsigned char above keeps bytes from 128 up positive, so code 130 prints as
      // "<130>" where char is signed too. A blank stays a blank here, because the quotes around
      // the paste already mark where the text begins and ends.
      text += c >= ' ' && c < 127 ? std::string(1, ch) : "<" + std::to_string(c) + ">";
    }
    return "<paste \"" + text + "\">";
  }
  const std::string& k = r.key;
  // An extended key is two bytes, a NUL and then a scan code, so "\0" followed by 72 is "<Up>".
  // The test on the size keeps a single NUL byte out of this branch.
  if (k.size() == 2 && k[0] == '\0') {
    switch (static_cast<unsigned char>(k[1])) {
      case 72:
        return "<Up>";
      case 80:
        return "<Down>";
      case 75:
        return "<Left>";
      case 77:
        return "<Right>";
      case 71:
        return "<Home>";
      case 79:
        return "<End>";
      case 82:
        return "<Ins>";
      case 83:
        return "<Del>";
      case 73:
        return "<PgUp>";
      case 81:
        return "<PgDn>";
      default: {
        const int scan = static_cast<unsigned char>(k[1]);
        // Scan codes 59 to 68 are F1 to F10: 59 - 58 gives "<F1>" and 68 - 58 gives "<F10>". A
        // scan code with no name here shows its number, so an unexpected key can still be told
        // from the others in a failure.
        if (scan >= 59 && scan <= 68) return "<F" + std::to_string(scan - 58) + ">";
        return "<scan " + std::to_string(scan) + ">";
      }
    }
  }
  // This catches an empty key as well as an overlong one, so the single byte read below is known
  // to be there.
  if (k.size() != 1) return "<bad key of " + std::to_string(k.size()) + " bytes>";
  const auto c = static_cast<unsigned char>(k[0]);
  switch (c) {
    case 27:
      return "<Esc>";
    case 13:
      return "<Ret>";
    case 8:
      return "<BS>";
    case 9:
      return "<Tab>";
    case ' ':
      return "<sp>";
    default:
      // The blank has its own case above, so the range starts just after it. Control codes and
      // codes from 127 up come out as numbers, as 3 gives "<3>".
      if (c > ' ' && c < 127) return std::string(1, static_cast<char>(c));
      return "<" + std::to_string(c) + ">";
  }
}

// Feeds the pieces as the terminal does: every piece at its moment, and in between, whenever the
// reader asked to be asked again before the next piece, at that moment. At the end, it is asked
// until nothing is waiting.
std::string Read(const std::vector<Piece>& pieces, KeyReader& reader) {
  const KeyReader::Time start{};
  KeyReader::Time now = start;
  std::vector<std::string> words;
  // Collects words until the reader has nothing, or until its next deadline lies beyond `until`.
  // It moves `now` forward itself, through the reference, and with `toEnd` set it ignores `until`
  // and follows each deadline.
  auto drain = [&](KeyReader::Time until, bool toEnd) {
    // The bound turns a reader that never reports Nothing into a failing word in the result
    // instead of a test that hangs.
    for (int guard = 0; guard < 10000; ++guard) {
      KeyReader::Result r = reader.Next(now);
      if (r.kind == Kind::Nothing) return;
      if (r.kind == Kind::Pending) {
        // A deadline that is not in the future would be asked about again at the same moment
        // without time moving on, so it is recorded as an error and the loop is left.
        if (r.askBy <= now) {
          words.push_back("<asks again at once>");
          return;
        }
        // A deadline that falls exactly on `until` is still served, so the reader is asked at that
        // moment before the piece arriving then is fed.
        if (!toEnd && r.askBy > until) return;
        // Time is simulated: the clock jumps to the deadline, so no test sleeps and the results
        // don't depend on the speed of the machine.
        now = r.askBy;
        continue;
      }
      words.push_back(Word(r));
    }
    words.push_back("<does not stop>");
  };
  for (const Piece& p : pieces) {
    // The arrival time is fixed before draining, because draining can advance `now`. For an Esc
    // with a piece 60 ms later, serving the Esc's deadline first must not push that piece beyond
    // 60 ms.
    const KeyReader::Time at = now + Ms(p.gapMs);
    drain(at, false);
    // Draining may have stopped at an earlier deadline or not moved at all, so the clock is set to
    // the arrival time before the bytes are fed.
    now = at;
    reader.Feed(p.bytes, now);
    // Asking right after the feed, with `until` equal to `now`, takes out what is already complete
    // and leaves the clock alone. It also makes the reader answer between two pieces that arrive
    // at the same moment, which is what the byte by byte run relies on.
    drain(now, false);
  }
  // No more input follows, so each remaining deadline is allowed to pass. This is what brings out
  // a lone Esc or drops a sequence left unfinished at the end.
  drain(now, true);
  std::string text;
  // Words are separated by one blank, which is why a typed blank has to appear as "<sp>".
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

std::string Read(const std::vector<Piece>& pieces) {
  KeyReader reader;
  return Read(pieces, reader);
}

// Every byte in one piece, then one byte at a time at the same moment: the same keys.
std::string ReadAtOnce(const std::string& bytes) {
  const std::string whole = Read({{0, bytes}});
  std::vector<Piece> single;
  // Building the string from a count and a character keeps a NUL byte, which a C string would
  // lose.
  for (char c : bytes) single.push_back({0, std::string(1, c)});
  const std::string bytewise = Read(single);
  // A mismatch is returned as text holding both results, so the caller's comparison fails and its
  // message shows how the two runs differ.
  if (bytewise != whole) return whole + "  (but byte by byte: " + bytewise + ")";
  return whole;
}

struct Case {
  const char* what;
  // A std::string rather than a C string, since some inputs contain NUL and are built with an
  // explicit length, such as the three bytes of "a\0b".
  std::string bytes;
  const char* keys;
};

// One empty fixture serves several tables of cases. Each table is instantiated under its own
// prefix, which tells its tests apart by name.
class KeyReaderAtOnce : public testing::TestWithParam<Case> {};

TEST_P(KeyReaderAtOnce, GivesItsKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(ReadAtOnce(c.bytes), c.keys) << c.what;
}

// Expected numbers are code page 437 codes, so e acute is 130 and not its Unicode value 233. Some
// literals are cut in two because a hex escape takes in every hex digit after it: "\xac" directly
// followed by "b" would be read as one escape.
const Case Typed[] = {
    {"letters, digits and signs", "aZ7~ ", "a Z 7 ~ <sp>"},
    {"carriage return and line feed are Return", "\r\n", "<Ret> <Ret>"},
    {"control H and DEL are Backspace", "\x08\x7f", "<BS> <BS>"},
    {"Tab", "\t", "<Tab>"},
    {"control C reaches the program as a key", "\x03", "<3>"},
    {"NUL would look like an extended key", std::string("a\0b", 3), "a <drop> b"},
    {"e acute", "\xc3\xa9", "<130>"},
    {"C cedilla, u umlaut, sharp s, pound", "\xc3\x87\xc3\xbc\xc3\x9f\xc2\xa3",
     "<128> <129> <225> <156>"},
    {"box vertical and the triangle", "\xe2\x94\x82\xe2\x96\xba", "<179> <16>"},
    {"no-break space", "\xc2\xa0", "<255>"},
    {"euro sign has no code",
     "a\xe2\x82\xac"
     "b",
     "a <drop> b"},
    {"a character beyond the basic plane has no code", "\xf0\x9f\x98\x80z", "<drop> z"},
    {"CJK character has no code", "\xe4\xb8\xad", "<drop>"},
    {"C1 control has no code", "\xc2\x85", "<drop>"},
};
INSTANTIATE_TEST_SUITE_P(Typed, KeyReaderAtOnce, testing::ValuesIn(Typed));

// In the application keypad rows the final letters p to y stand for the digits 0 to 9, and each
// gives what that digit key means without NumLock: w is 7 and so Home, q is 1 and so End, p is 0
// and so Ins. The centre key, u for 5, has no such meaning and is dropped.
const Case Keys[] = {
    {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", "<Up> <Down> <Right> <Left>"},
    {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", "<Up> <Down> <Right> <Left>"},
    {"Home and End, all forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
     "<Home> <Home> <Home> <Home> <End> <End> <End> <End>"},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "<Ins> <Del> <PgUp> <PgDn>"},
    {"F1-F4, vt100 form", "\x1bOP\x1bOQ\x1bOR\x1bOS", "<F1> <F2> <F3> <F4>"},
    {"F1-F5, numbered form", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     "<F1> <F2> <F3> <F4> <F5>"},
    {"F1-F5, Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "<F1> <F2> <F3> <F4> <F5>"},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<F6> <F7> <F8> <F9> <F10>"},
    {"F11 and F12 mean nothing", "\x1b[23~\x1b[24~x", "<drop> <drop> x"},
    {"keypad Enter is Return", "\x1bOM", "<Ret>"},
    {"keypad centre means nothing", "\x1b[E\x1bOE\x1b[G\x1bOu", "<drop> <drop> <drop> <drop>"},
    {"application keypad as a PC keypad without NumLock",
     "\x1bOw\x1bOx\x1bOy\x1bOt\x1bOv\x1bOq\x1bOr\x1bOs\x1bOp\x1bOn",
     "<Home> <Up> <PgUp> <Left> <Right> <End> <Down> <PgDn> <Ins> <Del>"},
    {"application keypad signs", "\x1bOj\x1bOk\x1bOm\x1bOo\x1bOl\x1bOX", "* + - / , ="},
    {"keys between letters", "a\x1b[3~b", "a <Del> b"},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyReaderAtOnce, testing::ValuesIn(Keys));

// Sequences that are no key: consumed whole, never Esc, nothing of them typed.
const Case Reports[] = {
    {"mouse click and release in both forms, focus in and out",
     "ab\x1b[M !!\x1b[M#!!\x1b[<0;10;5M\x1b[<0;10;5m\x1b[I\x1b[Ocd",
     "a b <drop> <drop> <drop> <drop> <drop> <drop> c d"},
    {"an X10 report's data bytes are not keys, a blank among them", "\x1b[M !!", "<drop>"},
    {"an X10 report with positions in UTF-8", "\x1b[M \xc3\x80!x", "<drop> x"},
    {"a mouse report with decimal positions", "\x1b[32;10;5Mx", "<drop> x"},
    {"keys with Shift, Ctrl or Alt", "\x1b[1;2A\x1b[1;5D\x1b[3;2~\x1b[Z\x1bO2P\x1b[1;3Hx",
     "<drop> <drop> <drop> <drop> <drop> <drop> x"},
    {"Alt with a letter, a digit, Return, Backspace",
     "\x1bx\x1b"
     "5\x1b\r\x1b\x7fy",
     "<drop> <drop> <drop> <drop> y"},
    {"Alt with a character outside ASCII", "\x1b\xc3\xa9z", "<drop> z"},
    {"Alt with an arrow, as rxvt sends it", "\x1b\x1b[A\x1b\x1bOBz", "<drop> <drop> z"},
    {"OSC ended by BEL, then by ESC backslash", "\x1b]11;rgb:0/0/0\x07q\x1b]0;t\x1b\\r",
     "<drop> q <drop> r"},
    {"DCS string", "\x1bP1$r0m\x1b\\s", "<drop> s"},
    {"a string cut short by a new sequence", "\x1b]0;title\x1b[Az", "<drop> <Up> z"},
    {"a sequence broken off by Return keeps the Return", "\x1b[12\rk", "<drop> <Ret> k"},
    {"a sequence broken off by a new one", "\x1b[1;\x1b[B", "<drop> <Down>"},
    {"an endless parameter list is one drop", "\x1b[" + std::string(200, '1') + "~z", "<drop> z"},
    {"Esc Esc is two Escs", "\x1b\x1b", "<Esc> <Esc>"},
    {"Esc Esc, then a letter with Alt", "\x1b\x1bx", "<Esc> <drop>"},
};
// Mouse data after ESC [ M is counted in characters, not bytes: in the UTF-8 row the blank, the
// two bytes C3 80 and "!" make up the three values, so x is typed again. In the rows with two
// ESCs, what follows decides: a letter leaves the first as Esc and drops the second with its
// letter, while an arrow makes the whole run one drop.
INSTANTIATE_TEST_SUITE_P(Reports, KeyReaderAtOnce, testing::ValuesIn(Reports));

// A bracketed paste is one paste, never keys: its printable characters, each line end a blank.
const Case Pasted[] = {
    {"a paste between keys", "a\x1b[200~pasted data\x1b[201~\r", "a <paste \"pasted data\"> <Ret>"},
    {"every form of line end is one blank, the last one too",
     "\x1b[200~lf\ncrlf\r\ncrcr\r\rcr\rend\n\x1b[201~", "<paste \"lf crlf crcr cr end \">"},
    {"lines as tmux pastes them, an empty line at the end",
     "\x1b[200~pasted line one\rpasted line two\r\r\x1b[201~",
     "<paste \"pasted line one pasted line two \">"},
    {"two empty lines are two line ends", "\x1b[200~a\n\n\nb\x1b[201~", "<paste \"a   b\">"},
    {"a lone CR before the end marker", "\x1b[200~a\r\x1b[201~", "<paste \"a \">"},
    {"control characters are left out: Tab, Ctrl-C, DEL, Backspace, NUL, ESC",
     std::string("\x1b[200~a\tb\x03"
                 "c\x7f"
                 "d\x08"
                 "e\0f\x1bg\x1b[201~",
                 25),
     "<paste \"abcdefg\">"},
    {"an arrow inside a paste is no arrow", "\x1b[200~x\x1b[Ay\x1b[201~", "<paste \"x[Ay\">"},
    {"a paste start inside a paste is text", "\x1b[200~x\x1b[200~y\x1b[201~",
     "<paste \"x[200~y\">"},
    {"something like the end marker is text", "\x1b[200~x\x1b[201y\x1b[20\x1b[201~",
     "<paste \"x[201y[20\">"},
    {"UTF-8 in code page 437; no printable code, C1 and invalid bytes left out",
     "\x1b[200~\xc3\xa9\xe2\x82\xac\xc2\x85\xff\xc3z\xe2\x96\xba\x1b[201~", "<paste \"<130>z\">"},
    {"a paste of nothing printable is dropped", "\x1b[200~\x1b\x03\x1b[201~x", "<drop> x"},
    {"an empty paste is dropped", "\x1b[200~\x1b[201~", "<drop>"},
    {"an end marker alone means nothing", "\x1b[201~x", "<drop> x"},
    {"Esc pressed just before a paste is Esc", "\x1b\x1b[200~x\x1b[201~", "<Esc> <paste \"x\">"},
};
// Line ends pair up: CR LF and CR CR each give one blank, while three LFs give three. The length
// 25 in the control character row is needed because of the NUL inside: 6 bytes of start marker, 13
// of text and 6 of end marker. It must change along with that literal.
INSTANTIATE_TEST_SUITE_P(Pasted, KeyReaderAtOnce, testing::ValuesIn(Pasted));

// What cannot be UTF-8 drops itself; the bytes after it are read at once.
const Case Invalid[] = {
    {"byte FF",
     "A\xff"
     "BCDEFGH",
     "A <drop> B C D E F G H"},
    {"a Latin-1 paste", "Caf\xe9 au lait\r", "C a f <drop> <sp> a u <sp> l a i t <Ret>"},
    {"byte FE",
     "\xfe"
     "ab",
     "<drop> a b"},
    {"a stray continuation byte",
     "\x80"
     "ab",
     "<drop> a b"},
    {"a lone first byte",
     "\xc3"
     "ab",
     "<drop> a b"},
    {"a truncated three-byte character",
     "\xe2\x82"
     "ab",
     "<drop> a b"},
    {"an overlong form, both bytes",
     "\xc0\xaf"
     "ab",
     "<drop> <drop> a b"},
    {"a surrogate",
     "\xed\xa0\x80"
     "ab",
     "<drop> <drop> <drop> a b"},
    {"beyond U+10FFFF",
     "\xf4\x90\x80\x80"
     "ab",
     "<drop> <drop> <drop> <drop> a b"},
    {"a first byte before Return", "\xc3\r", "<drop> <Ret>"},
    {"a first byte before an arrow", "\xe2\x1b[A", "<drop> <Up>"},
    {"a valid character after an invalid byte", "\xff\xc3\xa9", "<drop> <130>"},
};
// The number of drops shows where decoding gives up. E2 82 is a valid beginning, so it goes as one
// drop when "a" breaks it off. In ED A0 80 the A0 may not follow ED, so ED drops alone and the two
// bytes left are stray ones, three drops in all.
INSTANTIATE_TEST_SUITE_P(Invalid, KeyReaderAtOnce, testing::ValuesIn(Invalid));

// Used where the gaps matter, so these cases run just once as given and are not repeated byte by
// byte.
struct TimedCase {
  const char* what;
  std::vector<Piece> pieces;
  const char* keys;
};

class KeyReaderTimed : public testing::TestWithParam<TimedCase> {};

TEST_P(KeyReaderTimed, GivesItsKeys) {
  const TimedCase& c = GetParam();
  EXPECT_EQ(Read(c.pieces), c.keys) << c.what;
}

// The gaps lie on either side of the limits: 30 ms after ESC still joins an arrow, 60 ms does not,
// and 600 ms ends a sequence or a paste. The paste in pieces lasts 1240 ms altogether but is never
// silent for more than 400, so its limit has to run from the latest input and not from the start
// marker.
const TimedCase Timed[] = {
    {"a lone Esc", {{0, "\x1b"}}, "<Esc>"},
    {"Esc, then a letter after the delay", {{0, "\x1b"}, {60, "x"}}, "<Esc> x"},
    {"Esc, then an arrow after the delay", {{0, "\x1b"}, {60, "\x1b[A"}}, "<Esc> <Up>"},
    {"Esc twice, a while apart", {{0, "\x1b"}, {200, "\x1b"}}, "<Esc> <Esc>"},
    {"an arrow split after ESC by 30 ms", {{0, "\x1b"}, {30, "[B"}}, "<Down>"},
    {"an arrow split after ESC [ by 30 ms", {{0, "\x1b["}, {30, "B"}}, "<Down>"},
    {"an arrow split after ESC [ by 300 ms", {{0, "\x1b["}, {300, "B"}}, "<Down>"},
    {"an arrow split after ESC O by 300 ms", {{0, "\x1bO"}, {300, "A"}}, "<Up>"},
    {"a function key in three pieces", {{0, "\x1b["}, {200, "1"}, {200, "5~"}}, "<F5>"},
    {"a mouse report split before its data", {{0, "\x1b[M"}, {100, " !!"}, {0, "q"}}, "<drop> q"},
    {"a sequence unfinished for half a second is dropped whole",
     {{0, "\x1b[1;"}, {600, "B"}},
     "<drop> B"},
    {"a string unfinished for half a second is dropped whole",
     {{0, "\x1b]0;title"}, {600, "t"}},
     "<drop> t"},
    {"a character split by 20 ms", {{0, "\xc3"}, {20, "\xa9"}}, "<130>"},
    {"a character left unfinished; letters 100 ms later", {{0, "\xc3"}, {100, "BC"}}, "<drop> B C"},
    {"a truncated character; letters 200 ms later",
     {{0, "A\xe2\x82"}, {200, "BCD"}},
     "A <drop> B C D"},
    {"typed slowly, one by one", {{0, "a"}, {300, "b"}, {300, "\r"}}, "a b <Ret>"},
    {"a paste in pieces, its markers split",
     {{0, "\x1b[20"},
      {20, "0~li"},
      {400, "ne\r"},
      {400, "\n\xc3"},
      {400, "\xa9\x1b[2"},
      {20, "01~x"}},
     "<paste \"line <130>\"> x"},
    {"a paste whose end never comes ends after half a second of silence",
     {{0, "\x1b[200~ab"}, {600, "c"}},
     "<paste \"ab\"> c"},
};
INSTANTIATE_TEST_SUITE_P(Timed, KeyReaderTimed, testing::ValuesIn(Timed));

// Esc is answered once the escape delay has passed with nothing after it, and not before.
TEST(KeyReader, LoneEscAfterTheEscapeDelay) {
  for (int delay : {50, 10, 0}) {
    KeyReader::Settings settings;
    settings.escDelay = Ms(delay);
    KeyReader reader(settings);
    // Starting away from time zero makes a deadline computed without the time of the feed show up
    // as a wrong value.
    const KeyReader::Time t0 = KeyReader::Time{} + Ms(1000);
    reader.Feed("\x1b", t0);
    // With no delay the Esc is due at the very moment it is fed, so there is no pending state to
    // check.
    if (delay > 0) {
      KeyReader::Result waiting = reader.Next(t0);
      EXPECT_EQ(waiting.kind, Kind::Pending) << delay;
      EXPECT_EQ(waiting.askBy, t0 + Ms(delay)) << delay;
      // One millisecond early must still be pending: with a delay of 10, the reader waits at 1009
      // and answers at 1010.
      EXPECT_EQ(reader.Next(t0 + Ms(delay - 1)).kind, Kind::Pending) << delay;
    }
    KeyReader::Result esc = reader.Next(t0 + Ms(delay));
    EXPECT_EQ(esc.kind, Kind::Key) << delay;
    EXPECT_EQ(esc.key, "\x1b") << delay;
    EXPECT_EQ(reader.Next(t0 + Ms(delay)).kind, Kind::Nothing) << delay;
  }
}

// A sequence may take up to the sequence limit from its ESC [ on.
TEST(KeyReader, SequenceLimitCountsFromTheIntroducer) {
  KeyReader reader;
  const KeyReader::Time t0 = KeyReader::Time{} + Ms(1000);
  reader.Feed("\x1b", t0);
  reader.Feed("[", t0 + Ms(40));
  KeyReader::Result waiting = reader.Next(t0 + Ms(40));
  EXPECT_EQ(waiting.kind, Kind::Pending);
  // 40 + 500 = 540. Counted from the ESC it would be 500, and the D fed at 539 would come too late
  // to complete the arrow.
  EXPECT_EQ(waiting.askBy, t0 + Ms(540));
  reader.Feed("D", t0 + Ms(539));
  EXPECT_EQ(Word(reader.Next(t0 + Ms(539))), "<Left>");
}

// The terminal's own description comes first, even where it means ESC and a letter (a vt52's
// arrows) or the start of a mouse report (some consoles' F1).
TEST(KeyReader, TerminalDescriptionSequences) {
  KeyReader reader;
  // The braces make a string of two characters, NUL and 72. With parentheses the same arguments
  // would mean a count of zero and give an empty string.
  reader.AddSequence(
      "\x1b"
      "A",
      std::string{'\0', 72});
  reader.AddSequence("\x1b[M", std::string{'\0', 59});
  reader.AddSequence("\x1b[3~", std::string{'\0', 82});  // overrides the common Del
  reader.AddSequence("x", "y");                          // not a sequence: ignored
  // ESC A was added and is Up, but ESC B was not, so it falls back to Alt with a letter and is
  // dropped. After the added ESC [ M the letters a and b are typed, where a mouse report would
  // have taken them as data.
  EXPECT_EQ(Read({{0,
                   "\x1b"
                   "A\x1b[Mab\x1b[3~x\x1b"
                   "B"}},
                 reader),
            "<Up> <F1> a b <Ins> x <drop>");
}

// Without UTF-8, each byte from 128 up is the character of the caller's table.
TEST(KeyReader, SingleByteLocale) {
  KeyReader::Settings settings;
  settings.utf8 = false;
  // The table starts at byte 128, so the index is the byte less 0x80: E9 is entry 105.
  settings.highBytes[0xE9 - 0x80] = U'\u00e9';  // Latin-1 e acute
  settings.highBytes[0xA4 - 0x80] = U'\u20ac';  // ISO 8859-15's euro: no code
  KeyReader reader(settings);
  // A4 has a character without a code, and FF was given no entry; both drop. ESC with E9 is a
  // single drop, as Alt with a character.
  EXPECT_EQ(Read({{0, "Caf\xe9\xa4\xff\x1b\xe9z"}}, reader), "C a f <130> <drop> <drop> <drop> z");
}

// A paste keeps at most LongestPaste characters, and is one paste however long.
TEST(KeyReader, LongPaste) {
  KeyReader reader;
  const KeyReader::Time t0 = KeyReader::Time{} + Ms(1000);
  // The 1000 characters over the limit must be discarded, not typed: the result after the paste is
  // the z that follows the end marker.
  std::string text(KeyReader::LongestPaste + 1000, 'x');
  reader.Feed("\x1b[200~" + text + "\x1b[201~z", t0);
  KeyReader::Result paste = reader.Next(t0);
  EXPECT_EQ(paste.kind, Kind::Paste);
  EXPECT_EQ(paste.key, std::string(KeyReader::LongestPaste, 'x'));
  EXPECT_EQ(Word(reader.Next(t0)), "z");
  EXPECT_EQ(reader.Next(t0).kind, Kind::Nothing);
}

// Without UTF-8 a paste's bytes are the characters of the caller's table.
TEST(KeyReader, PasteInASingleByteLocale) {
  KeyReader::Settings settings;
  settings.utf8 = false;
  settings.highBytes[0xE9 - 0x80] = U'\u00e9';
  KeyReader reader(settings);
  // A4 has no entry in this table. Inside a paste it is left out silently instead of giving a
  // drop, and CR LF becomes one blank.
  EXPECT_EQ(Read({{0, "\x1b[200~Caf\xe9\xa4\r\n\x1b[201~"}}, reader), "<paste \"Caf<130> \">");
}

// The whole text must be a number that is not negative, otherwise the default of 50 ms applies:
// "10ms" gives 50, not 10. A number that is too large is no error but is capped at 10000 ms, and
// "0" is a valid setting distinct from an empty one.
TEST(KeyReader, EscDelaySetting) {
  EXPECT_EQ(EscDelayFromSetting(nullptr), Ms(50));
  EXPECT_EQ(EscDelayFromSetting(""), Ms(50));
  EXPECT_EQ(EscDelayFromSetting("25"), Ms(25));
  EXPECT_EQ(EscDelayFromSetting("0"), Ms(0));
  EXPECT_EQ(EscDelayFromSetting("-5"), Ms(50));
  EXPECT_EQ(EscDelayFromSetting("10ms"), Ms(50));
  EXPECT_EQ(EscDelayFromSetting("99999999999999999999"), Ms(10000));
}

}  // namespace
}  // namespace kdl
