/*
 * Loads libxml2 at run time and fills a table with the addresses of its functions. LoadLibXml2
 * holds loadMutex while it returns the kept table or has Open build one, with Find filling each
 * slot. A failed load or an absent symbol ends in Missing, which throws, so only a complete table
 * is handed out.
 */
#include "platform/files/LibXml2.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace kdl {
namespace {

std::mutex loadMutex;
std::string nameForTests;       // empty: LibXml2Name
std::optional<LibXml2> loaded;  // libxml2.so.2, once it is loaded

[[noreturn]] void Missing(const std::string& name, const char* why) {
  throw LibraryMissing("cannot load " + name +
                       " (Debian package libxml2): " + (why ? why : "unknown error"));
}

template <typename Pointer>
void Find(void* handle, const std::string& name, const char* symbol, Pointer& slot) {
  // Clears any older message, so that the one read after dlsym belongs to this lookup.
  dlerror();
  void* address = dlsym(handle, symbol);
  if (!address) Missing(name, dlerror());
  // The cast takes its type from the slot and nothing compares it with the symbol, so each name in
  // Open must be paired with its own slot.
  slot = reinterpret_cast<Pointer>(address);
}

LibXml2 Open(const std::string& name) {
  // Kept loaded to the end of the process: libxml2 keeps global state.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) Missing(name, dlerror());
  LibXml2 t{};
  Find(handle, name, "xmlInitParser", t.InitParser);
  Find(handle, name, "xmlReaderForIO", t.ReaderForIO);
  Find(handle, name, "xmlTextReaderSetStructuredErrorHandler",
       t.TextReaderSetStructuredErrorHandler);
  Find(handle, name, "xmlFreeTextReader", t.FreeTextReader);
  Find(handle, name, "xmlTextReaderRead", t.TextReaderRead);
  Find(handle, name, "xmlTextReaderNodeType", t.TextReaderNodeType);
  Find(handle, name, "xmlTextReaderDepth", t.TextReaderDepth);
  Find(handle, name, "xmlTextReaderConstLocalName", t.TextReaderConstLocalName);
  Find(handle, name, "xmlTextReaderIsEmptyElement", t.TextReaderIsEmptyElement);
  Find(handle, name, "xmlTextReaderGetAttribute", t.TextReaderGetAttribute);
  Find(handle, name, "xmlTextReaderConstValue", t.TextReaderConstValue);
  Find(handle, name, "xmlTextReaderCurrentNode", t.TextReaderCurrentNode);
  Find(handle, name, "xmlTextReaderGetParserLineNumber", t.TextReaderGetParserLineNumber);
  Find(handle, name, "xmlGetLineNo", t.GetLineNo);
  Find(handle, name, "xmlGetDocEntity", t.GetDocEntity);
  Find(handle, name, "xmlGetExternalEntityLoader", t.GetExternalEntityLoader);
  Find(handle, name, "xmlSetExternalEntityLoader", t.SetExternalEntityLoader);
  // dlsym gives the address of the variable xmlFree, so Free points to that variable and not to
  // the function.
  Find(handle, name, "xmlFree", t.Free);
  return t;
}

}  // namespace

const LibXml2& LoadLibXml2() {
  std::lock_guard<std::mutex> hold(loadMutex);
  if (!nameForTests.empty()) {
    // Tried afresh each time, so that a name that cannot be loaded always fails.
    static LibXml2 other;
    other = Open(nameForTests);
    return other;
  }
  // When Open throws, loaded stays empty and the next call tries again.
  if (!loaded) loaded = Open(LibXml2Name);
  return *loaded;
}

void SetLibXml2NameForTests(const std::string& name) {
  std::lock_guard<std::mutex> hold(loadMutex);
  nameForTests = name;
}

}  // namespace kdl
