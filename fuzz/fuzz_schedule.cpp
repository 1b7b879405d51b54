// libFuzzer target: the whole viewing schedule from arbitrary CURRFIL and LIBFIL bytes, settings
// and keys (see ScheduleFuzz.h).
#include "ScheduleFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::Schedule(data, size));
  return 0;
}
