// An output folder for the live server's tests, in a fresh temporary folder beside a folder
// outside it that holds a secret:
//   TOP/out/brk1_2012_03/brk1_2012_03_07_TolmoT.csv  "day,csv\n"
//   TOP/out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat  "07.03.2012"
//   TOP/out/link_in        -> brk1_2012_03/brk1_2012_03_07_TolmoT.csv (stays inside)
//   TOP/out/link_out       -> TOP/secret/secret.txt (leads out)
//   TOP/out/link_dir_out   -> TOP/secret               (leads out)
//   TOP/out/dangling       -> TOP/out/nothing
//   TOP/secret/secret.txt  "secret\n"
// The folder is removed with the fixture.
#ifndef TOLMO_TESTS_LIVE_LIVE_FOLDER_H_
#define TOLMO_TESTS_LIVE_LIVE_FOLDER_H_

#include <string>

namespace tolmo {
namespace test {

class LiveFolder {
 public:
  LiveFolder();
  ~LiveFolder();
  LiveFolder(const LiveFolder&) = delete;
  LiveFolder& operator=(const LiveFolder&) = delete;

  const std::string& out() const { return out_; }
  const std::string& top() const { return top_; }
  // Writes `bytes` to `relative` below the output folder, its folders made first.
  void write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string top_;
  std::string out_;
};

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_LIVE_LIVE_FOLDER_H_
