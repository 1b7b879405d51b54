// libFuzzer target: the terminal backend's key decoder on arbitrary input bytes (see
// KeysFuzz.h). One terminal serves the whole run; KDL_FUZZ_KEYS_LOCALE=C runs it in the C
// locale instead of a UTF-8 one.
#include <cstdlib>
#include <string_view>

#include "KeysFuzz.h"

namespace {

kdl::fuzz::KeysRig& Rig() {
  static kdl::fuzz::KeysRig rig([] {
    const char* locale = std::getenv("KDL_FUZZ_KEYS_LOCALE");
    return locale == nullptr || std::string_view(locale) != "C";
  }());
  static const bool works = [] {
    kdl::fuzz::StopOnFinding(kdl::fuzz::KeysRigWorks(rig));
    return true;
  }();
  (void)works;
  return rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::Keys(Rig(), data, size));
  return 0;
}
