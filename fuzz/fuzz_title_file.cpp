// libFuzzer target: a title file of arbitrary bytes read, and a record of it deleted, through
// the program's file layer (see TitleFileFuzz.h).
#include "TitleFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdl::fuzz::StopOnFinding(kdl::fuzz::TitleFile(data, size));
  return 0;
}
