// The kept fuzz inputs, fed to the fuzz targets' own drivers in the normal test run: every file
// in tests/data/fuzz/<target>/ (reproducers of what the fuzzers found, and small inputs at the
// edges of the formats). A driver answers with an empty text when the program met the input as
// it should; see fuzz/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz/KeysFuzz.h"
#include "../fuzz/ScheduleFuzz.h"
#include "../fuzz/ShowtimeFuzz.h"
#include "../fuzz/TitleFileFuzz.h"
#include "../fuzz/XmltvFuzz.h"

namespace kdl::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path DataDir = fs::path(__FILE__).parent_path() / "data" / "fuzz";

struct Kept {
  std::string name;
  std::string bytes;
};

std::vector<Kept> KeptInputs(const std::string& target) {
  std::vector<Kept> inputs;
  const fs::path dir = DataDir / target;
  if (!fs::is_directory(dir)) return inputs;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    inputs.push_back({e.path().filename().string(), bytes.str()});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const Kept& a, const Kept& b) { return a.name < b.name; });
  return inputs;
}

void FeedAll(const std::string& target,
             const std::function<std::string(const uint8_t*, size_t)>& driver) {
  const std::vector<Kept> inputs = KeptInputs(target);
  ASSERT_FALSE(inputs.empty()) << "no inputs in " << (DataDir / target);
  for (const Kept& k : inputs) {
    const auto* data = reinterpret_cast<const uint8_t*>(k.bytes.data());
    EXPECT_EQ(driver(data, k.bytes.size()), "") << target << "/" << k.name;
  }
}

TEST(FuzzRegression, TitleFiles) {
  FeedAll("title_file", TitleFile);
}

TEST(FuzzRegression, Showtimes) {
  FeedAll("showtime", Showtime);
}

TEST(FuzzRegression, Schedules) {
  FeedAll("schedule", Schedule);
}

TEST(FuzzRegression, XmltvListings) {
  FeedAll("xmltv", Xmltv);
}

// In a UTF-8 locale and in the C locale.
TEST(FuzzRegression, Keys) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8 locale" : "C locale");
    std::unique_ptr<KeysRig> rig;
    try {
      rig = std::make_unique<KeysRig>(utf8);
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no terminal to decode keys on: " << e.what();
    }
    ASSERT_EQ(KeysRigWorks(*rig), "");
    FeedAll("keys", [&](const uint8_t* data, size_t size) { return Keys(*rig, data, size); });
  }
}

// The key reader alone, in a UTF-8 locale and in the C locale.
TEST(FuzzRegression, KeyReader) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8 locale" : "C locale");
    FeedAll("keys", [&](const uint8_t* data, size_t size) { return ReaderKeys(data, size, utf8); });
  }
}

}  // namespace
}  // namespace kdl::fuzz
