// libFuzzer target: ShowtimeIsValid and ShowtimeListCheck on arbitrary bytes (see
// ShowtimeFuzz.h).
#include "ShowtimeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::Showtime(data, size));
  return 0;
}
