// libxml2, loaded when it is first needed rather than when KDL starts: only import-xmltv reads
// XML, and loading libxml2 (with ICU and lzma) at every start costs more than some whole
// subcommands. The headers give the types; the functions are reached through this table.
#pragma once

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <stdexcept>
#include <string>

namespace kdl {

// The library that is loaded.
inline constexpr const char* LibXml2Name = "libxml2.so.2";

// The functions of libxml2 that the XMLTV reader calls, with the types of their declarations.
struct LibXml2 {
  decltype(&::xmlInitParser) InitParser;
  decltype(&::xmlReaderForIO) ReaderForIO;
  decltype(&::xmlTextReaderSetStructuredErrorHandler) TextReaderSetStructuredErrorHandler;
  decltype(&::xmlFreeTextReader) FreeTextReader;
  decltype(&::xmlTextReaderRead) TextReaderRead;
  decltype(&::xmlTextReaderNodeType) TextReaderNodeType;
  decltype(&::xmlTextReaderDepth) TextReaderDepth;
  decltype(&::xmlTextReaderConstLocalName) TextReaderConstLocalName;
  decltype(&::xmlTextReaderIsEmptyElement) TextReaderIsEmptyElement;
  decltype(&::xmlTextReaderGetAttribute) TextReaderGetAttribute;
  decltype(&::xmlTextReaderConstValue) TextReaderConstValue;
  decltype(&::xmlTextReaderCurrentNode) TextReaderCurrentNode;
  decltype(&::xmlTextReaderGetParserLineNumber) TextReaderGetParserLineNumber;
  decltype(&::xmlGetLineNo) GetLineNo;
  decltype(&::xmlGetDocEntity) GetDocEntity;
  decltype(&::xmlGetExternalEntityLoader) GetExternalEntityLoader;
  decltype(&::xmlSetExternalEntityLoader) SetExternalEntityLoader;
  xmlFreeFunc* Free;  // xmlFree is a variable holding the function
};

// libxml2 could not be loaded, or lacks a function; what() is "cannot load libxml2.so.2
// (Debian package libxml2): " and the loader's own message.
struct LibraryMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table, loading the library on the first call. Throws LibraryMissing.
const LibXml2& LoadLibXml2();

// For tests: the file name to load instead of libxml2.so.2 (empty: libxml2.so.2 again). A name
// that cannot be loaded makes LoadLibXml2 fail, even when libxml2 is loaded already.
void SetLibXml2NameForTests(const std::string& name);

}  // namespace kdl
