// Test main: every test executable runs with HOME and the XDG folders pointed
// at a private temporary folder, so no test can touch the real settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = "/tmp/qbhome-XXXXXX";
  if (mkdtemp(base.data())) {
    for (const char* sub : {"config", "data", "cache", "state", "runtime", "etc-xdg", "share"})
      std::filesystem::create_directories(base + "/" + sub);
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", base.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    // The system folders too (CI runs as root: /etc/xdg would be writable);
    // the system MIME database stays readable. xdg-mime's generic mode, and
    // the desktop layer aborts on a write outside this folder.
    setenv("XDG_CONFIG_DIRS", (base + "/etc-xdg").c_str(), 1);
    setenv("XDG_DATA_DIRS", (base + "/share:/usr/share").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    setenv("QB_TEST_ROOT", base.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return rc;
}
