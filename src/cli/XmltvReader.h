// The XMLTV reader: libxml2's streaming reader over a file, giving each <channel> and each
// <programme> of the listing in turn, so memory stays flat whatever the file's size.
//
// Safe on any input: no network, no DTD is loaded, no entity is substituted by the parser and
// no external entity is ever read. An entity that the file does not declare (such as &nbsp;, with
// or without a DOCTYPE naming a DTD) is an error; an internal entity the file declares stands for
// its text; an external one is refused. Any encoding that the file declares and libxml2 knows is
// read; texts come out as UTF-8.
//
// A file that is not well-formed, not in its declared encoding, cut short, or whose root is not
// <tv> throws XmltvError, whose what() is "FILE:LINE: what is wrong", in the user's words where
// libxml2's would not help: a file that ends inside the listing is "cut short at line N", and
// one nested too deep is "nested deeper than N levels".
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/InputFile.h"

namespace kdl::cli {

// Memory stays flat whatever the listing holds: a text (a title, a display name) longer than
// MaxKeptText bytes is not kept (no LIBFIL title is that long), nor are the texts of one element
// past the MaxKeptTexts-th; both are counted in `notKept`.
inline constexpr size_t MaxKeptText = 4096;
inline constexpr size_t MaxKeptTexts = 64;

struct XmltvChannel {
  std::string id;
  std::vector<std::string> displayNames;  // trimmed of XML white space
  long notKept = 0;
};

struct XmltvProgramme {
  std::string start;                // the start attribute as written
  std::string channel;              // the channel attribute
  std::vector<std::string> titles;  // every <title>, whatever its lang, in file order
  bool previouslyShown = false;
  long line = 0;  // where the element starts
  long notKept = 0;
};

struct XmltvError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class XmltvSink {
 public:
  virtual ~XmltvSink() = default;
  virtual void Channel(const XmltvChannel& channel) = 0;
  virtual void Programme(const XmltvProgramme& programme) = 0;
};

// Reads the whole file into the sink. `progress`, when given, is called now and then while the
// file is read (at most once per MiB of input). Throws XmltvError, InputFailure when the file
// cannot be read, or LibraryMissing when libxml2 cannot be loaded.
void ReadXmltv(InputFile& input, XmltvSink& sink, const std::function<void()>& progress = {});

}  // namespace kdl::cli
