// libFuzzer target: an XMLTV listing and a channel map of arbitrary bytes, read as import-xmltv
// reads them (see XmltvFuzz.h).
#include "XmltvFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::Xmltv(data, size));
  return 0;
}
