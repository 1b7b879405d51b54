// libFuzzer target: the key reader on arbitrary input bytes, in several timings (see
// ReaderKeys in KeysFuzz.h). KDL_FUZZ_KEYS_LOCALE=C reads them as in the C locale instead of a
// UTF-8 one.
#include <cstdlib>
#include <string_view>

#include "KeysFuzz.h"

namespace {

bool Utf8() {
  static const bool utf8 = [] {
    const char* locale = std::getenv("KDL_FUZZ_KEYS_LOCALE");
    return locale == nullptr || std::string_view(locale) != "C";
  }();
  return utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::ReaderKeys(data, size, Utf8()));
  return 0;
}
