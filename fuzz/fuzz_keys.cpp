// libFuzzer target: the terminal backend's key decoder on arbitrary input bytes (see
// KeysFuzz.h). One terminal serves the whole run.
#include "KeysFuzz.h"

namespace {

kdl::fuzz::KeysRig& Rig() {
  static kdl::fuzz::KeysRig rig;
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
