/*
 * Builds the layout described in live_folder.h under a fresh temporary folder: the constructor
 * makes the secret outside `out_`, then the files and links inside it, and the destructor removes
 * the whole top folder. `write` always resolves below `out_`, creating parent folders first.
 */
#include "tests/live/live_folder.h"

#include <filesystem>
#include <fstream>

#include "tests/support/files.h"

namespace tolmo {
namespace test {

namespace fs = std::filesystem;

// `out_` is built from `top_`, which works only because `top_` is declared before `out_` in the
// class.
LiveFolder::LiveFolder() : top_(makeTempDir()), out_(top_ + "/out") {
  fs::create_directories(top_ + "/secret");
  std::ofstream(top_ + "/secret/secret.txt") << "secret\n";
  write("brk1_2012_03/brk1_2012_03_07_TolmoT.csv", "day,csv\n");
  write("brk1_2012_03/brk1_2012_03_07_TolmoT.dat", "07.03.2012");
  // This target is relative, so it is resolved from `out_` and stays inside; the other three links
  // are absolute paths.
  fs::create_symlink("brk1_2012_03/brk1_2012_03_07_TolmoT.csv", out_ + "/link_in");
  fs::create_symlink(top_ + "/secret/secret.txt", out_ + "/link_out");
  fs::create_symlink(top_ + "/secret", out_ + "/link_dir_out");
  fs::create_symlink(out_ + "/nothing", out_ + "/dangling");
}

LiveFolder::~LiveFolder() {
  // The `error_code` overload reports a failed removal instead of throwing from the destructor.
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

void LiveFolder::write(const std::string& relative, const std::string& bytes) const {
  const fs::path path = fs::path(out_) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace test
}  // namespace tolmo
