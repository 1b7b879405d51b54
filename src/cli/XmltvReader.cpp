#include "cli/XmltvReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/files/LibXml2.h"

namespace kdl::cli {
namespace {

// What one read of the file found wrong, the first thing only.
struct Problem {
  long line = 0;
  std::string what;
  int code = 0;
};

struct ReadContext {
  InputFile* input = nullptr;
  std::optional<InputFailure> failure;  // a read of the file failed
  std::optional<Problem> problem;       // the parser found the file wrong
  const std::function<void()>* progress = nullptr;
  long long sinceProgress = 0;
  long long bytes = 0;  // read so far
  bool ended = false;   // the file's end was reached
  long newlines = 0;    // in what was read
  char lastByte = '\n';
  bool outOfMemory = false;  // in a callback, which must not throw through libxml2
};

long CountNewlines(const char* at, size_t size) {
  long count = 0;
  for (const char* end = at + size;
       (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) {
    ++count;
  }
  return count;
}

int ReadCallback(void* context, char* buffer, int size) {
  auto* c = static_cast<ReadContext*>(context);
  try {
    const size_t n = c->input->Read(buffer, static_cast<size_t>(size));
    c->sinceProgress += static_cast<long long>(n);
    c->bytes += static_cast<long long>(n);
    c->ended = n == 0;
    if (n > 0) {
      c->newlines += CountNewlines(buffer, n);
      c->lastByte = buffer[n - 1];
    }
    if (c->progress && *c->progress && c->sinceProgress >= (1 << 20)) {
      c->sinceProgress = 0;
      (*c->progress)();
    }
    return static_cast<int>(n);
  } catch (const InputFailure& e) {
    c->failure = e;
    return -1;
  } catch (...) {
    c->outOfMemory = true;
    return -1;
  }
}

int CloseCallback(void*) {
  return 0;
}

// The first line of a libxml2 message, without its line end.
std::string FirstLine(const char* message) {
  std::string text = message ? message : "not well-formed";
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

void OnError(void* context, xmlErrorPtr error) noexcept {
  auto* c = static_cast<ReadContext*>(context);
  if (c->problem || !error) return;
  // An undeclared entity is only a warning for libxml2 when a DTD that it did not load might
  // declare it; here it is as wrong as without a DTD.
  if (error->level >= XML_ERR_ERROR || error->code == XML_WAR_UNDECLARED_ENTITY) {
    try {
      c->problem = Problem{error->line, FirstLine(error->message), error->code};
    } catch (...) {
      c->outOfMemory = true;
    }
  }
}

// The read in progress, for the entity loader, which libxml2 gives no context of ours.
ReadContext* currentRead = nullptr;

// No file and no URL is ever loaded on behalf of the listing.
xmlParserInputPtr RefuseExternal(const char* url, const char*, xmlParserCtxtPtr context) noexcept {
  if (currentRead && !currentRead->problem) {
    const long line = context && context->input ? context->input->line : 0;
    try {
      currentRead->problem =
          Problem{line, "the external entity '" + std::string(url ? url : "") + "' is not read"};
    } catch (...) {
      currentRead->outOfMemory = true;
    }
  }
  return nullptr;
}

// libxml2's limit of nesting, in its own message ("Excessive depth in document: 256 use
// XML_PARSE_HUGE option"): the number of levels, or 0 when the message is another.
long NestingLimit(const std::string& message) {
  constexpr std::string_view Head = "Excessive depth in document: ";
  if (message.rfind(Head, 0) != 0) return 0;
  return std::strtol(message.c_str() + Head.size(), nullptr, 10);
}

// The refusing loader is in place while one listing is read.
struct LoaderGuard {
  const LibXml2& xml;
  xmlExternalEntityLoader saved = xml.GetExternalEntityLoader();
  LoaderGuard(const LibXml2& lib, ReadContext& c) : xml(lib) {
    currentRead = &c;
    xml.SetExternalEntityLoader(RefuseExternal);
  }
  ~LoaderGuard() {
    xml.SetExternalEntityLoader(saved);
    currentRead = nullptr;
  }
  LoaderGuard(const LoaderGuard&) = delete;
  LoaderGuard& operator=(const LoaderGuard&) = delete;
};

class Reader {
 public:
  Reader(const LibXml2& xml, InputFile& input, const std::function<void()>& progress)
      : xml_(xml), input_(input) {
    context_.input = &input;
    context_.progress = &progress;
    xml_.InitParser();
    // Network off, big line numbers; no DTD loading, no entity substitution, no DTD defaults.
    const int options = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;
    reader_ = xml_.ReaderForIO(ReadCallback, CloseCallback, &context_, nullptr, nullptr, options);
    if (!reader_) throw XmltvError(input.Name() + ":0: the XML reader cannot be started");
    xml_.TextReaderSetStructuredErrorHandler(reader_, OnError, &context_);
  }
  ReadContext& Context() { return context_; }
  ~Reader() { xml_.FreeTextReader(reader_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Moves on by one node; false at the end of the document.
  bool Next() {
    const int result = xml_.TextReaderRead(reader_);
    Check();
    if (result < 0) Fail(Line(), "the file is not well-formed XML");
    if (result == 0) return false;
    type_ = xml_.TextReaderNodeType(reader_);
    depth_ = xml_.TextReaderDepth(reader_);
    return true;
  }

  int Type() const { return type_; }
  int Depth() const { return depth_; }
  bool IsElement(const char* name) const {
    return type_ == XML_READER_TYPE_ELEMENT && Name() == std::string_view(name);
  }
  std::string_view Name() const {
    const xmlChar* n = xml_.TextReaderConstLocalName(reader_);
    return n ? reinterpret_cast<const char*>(n) : "";
  }
  bool IsEmptyElement() const { return xml_.TextReaderIsEmptyElement(reader_) == 1; }
  std::string Attribute(const char* name) const {
    xmlChar* value = xml_.TextReaderGetAttribute(reader_, BAD_CAST name);
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    (*xml_.Free)(value);
    return text;
  }

  // The text inside the element the reader is on (its text, CDATA and entities, nested elements
  // included), leaving the reader on its end. A text longer than MaxKeptText is not kept:
  // nullopt.
  std::optional<std::string> Text() {
    std::string text;
    if (IsEmptyElement()) return text;
    const int depth = depth_;
    bool kept = true;
    while (Next()) {
      if (type_ == XML_READER_TYPE_END_ELEMENT && depth_ == depth) break;
      if (!kept) {
        CheckEntity();
        continue;
      }
      AppendValue(text);
      if (text.size() > MaxKeptText) {
        kept = false;
        std::string().swap(text);
      }
    }
    if (!kept) return std::nullopt;
    return text;
  }

  // Adds the value of a text node; an entity reference stands for the text it was declared with.
  void AppendValue(std::string& text) {
    switch (type_) {
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (const xmlChar* v = xml_.TextReaderConstValue(reader_)) {
          text += reinterpret_cast<const char*>(v);
        }
        break;
      case XML_READER_TYPE_ENTITY_REFERENCE:
        text += EntityText();
        break;
      default:
        break;
    }
  }

  // Checks an entity reference wherever it stands.
  void CheckEntity() {
    if (type_ == XML_READER_TYPE_ENTITY_REFERENCE) (void)EntityText();
  }

  long Line() const {
    xmlNodePtr node = xml_.TextReaderCurrentNode(reader_);
    long line = node ? xml_.GetLineNo(node) : -1;
    return line > 0 ? line : xml_.TextReaderGetParserLineNumber(reader_);
  }

  [[noreturn]] void Fail(long line, const std::string& what) {
    throw XmltvError(input_.Name() + ":" + std::to_string(line) + ": " + what);
  }

 private:
  // Problems found by the parser or by the reads, reported at once.
  void Check() {
    if (context_.outOfMemory) throw std::bad_alloc();
    if (context_.failure) throw *context_.failure;
    if (!context_.problem) return;
    const Problem& p = *context_.problem;
    if (p.code == XML_ERR_NO_MEMORY) throw std::bad_alloc();
    if (context_.ended && context_.bytes == 0) Fail(1, "the file is empty");
    if (const long limit = NestingLimit(p.what)) {
      Fail(p.line, "the elements are nested deeper than " + std::to_string(limit) + " levels");
    }
    // A file that stops inside the listing makes libxml2 complain of whatever it was reading
    // ("expected '>'", "AttValue: ' expected"), at the last line, once the file has ended; the
    // streaming parser words an end between elements as "extra content".
    const long lastLine = context_.newlines + (context_.lastByte == '\n' ? 0 : 1);
    if (context_.ended && !rootClosed &&
        (p.code == XML_ERR_DOCUMENT_END || (lastLine > 0 && p.line >= lastLine))) {
      const long line = std::max(lastLine, 1L);
      Fail(line,
           "cut short at line " + std::to_string(line) + ": the file ends before the listing does");
    }
    Fail(p.line, p.what);
  }

 public:
  bool rootClosed = false;  // the end of the root element was read

 private:
  std::string EntityText() {
    const std::string name(Name());
    // The document through the node: asking the reader for it would keep every node in memory.
    xmlNodePtr node = xml_.TextReaderCurrentNode(reader_);
    xmlEntityPtr entity = node ? xml_.GetDocEntity(node->doc, BAD_CAST name.c_str()) : nullptr;
    if (!entity) Fail(Line(), "Entity '" + name + "' not defined");
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
      Fail(Line(), "the external entity '" + name + "' is not read");
    }
    const char* content = entity->content ? reinterpret_cast<const char*>(entity->content) : "";
    if (std::strpbrk(content, "&<")) {
      Fail(Line(), "the entity '" + name + "' holds markup or other entities, which are not read");
    }
    return content;
  }

  const LibXml2& xml_;
  InputFile& input_;
  ReadContext context_;
  xmlTextReaderPtr reader_ = nullptr;
  int type_ = 0;
  int depth_ = 0;
};

// A text of an element, kept unless it is too long or the element has enough of them.
void Keep(std::optional<std::string> text, std::vector<std::string>& texts, long& notKept) {
  if (!text || texts.size() >= MaxKeptTexts) {
    ++notKept;
  } else {
    texts.push_back(std::move(*text));
  }
}

// Without the XML white space (blank, tab, CR, LF) at either end.
std::string TrimmedXmlSpace(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t start = 0, end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace

void ReadXmltv(InputFile& input, XmltvSink& sink, const std::function<void()>& progress) {
  const LibXml2& xml = LoadLibXml2();
  Reader r(xml, input, progress);
  LoaderGuard guard(xml, r.Context());
  bool rootSeen = false;
  while (r.Next()) {
    r.CheckEntity();
    if (r.Type() == XML_READER_TYPE_END_ELEMENT && r.Depth() == 0) r.rootClosed = true;
    if (r.Type() != XML_READER_TYPE_ELEMENT) continue;
    if (r.Depth() == 0) {
      r.rootClosed = r.IsEmptyElement();
      if (r.Name() != "tv") {
        r.Fail(r.Line(), "this is not an XMLTV listing: its root element is <" +
                             std::string(r.Name()) + ">, not <tv>");
      }
      rootSeen = true;
      continue;
    }
    if (r.Depth() != 1) continue;
    if (r.Name() == "programme") {
      XmltvProgramme p;
      p.line = r.Line();
      p.start = r.Attribute("start");
      p.channel = r.Attribute("channel");
      if (!r.IsEmptyElement()) {
        while (r.Next()) {
          if (r.Type() == XML_READER_TYPE_END_ELEMENT && r.Depth() == 1) break;
          r.CheckEntity();
          if (r.Depth() != 2 || r.Type() != XML_READER_TYPE_ELEMENT) continue;
          if (r.Name() == "title") {
            Keep(r.Text(), p.titles, p.notKept);
          } else if (r.Name() == "previously-shown") {
            p.previouslyShown = true;
          }
        }
      }
      sink.Programme(p);
    } else if (r.Name() == "channel") {
      XmltvChannel c;
      c.id = r.Attribute("id");
      if (!r.IsEmptyElement()) {
        while (r.Next()) {
          if (r.Type() == XML_READER_TYPE_END_ELEMENT && r.Depth() == 1) break;
          r.CheckEntity();
          if (r.Depth() == 2 && r.IsElement("display-name")) {
            std::optional<std::string> name = r.Text();
            if (name) *name = TrimmedXmlSpace(*name);
            Keep(std::move(name), c.displayNames, c.notKept);
          }
        }
      }
      sink.Channel(c);
    }
  }
  if (!rootSeen) r.Fail(r.Line(), "the file holds no XML document");
}

}  // namespace kdl::cli
