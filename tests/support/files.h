// Files and folders for tests of what lands on disk: a fresh temporary folder, a whole file, the
// files below a folder, a guard for actions near FIFOs. Failures to create a folder throw; a
// missing file reads as empty.
#ifndef TOLMO_TESTS_SUPPORT_FILES_H_
#define TOLMO_TESTS_SUPPORT_FILES_H_

#include <functional>
#include <string>
#include <vector>

namespace tolmo {
namespace test {

// A new, empty folder under /tmp; the caller removes it.
std::string makeTempDir();
// The bytes of the file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The regular files below `dir`, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& dir);
// Runs `action` and says whether it returned by itself. An action still blocked after ten
// seconds (in an open, read or write of one of the FIFOs) is freed by opening and closing their
// other ends until it returns, and the answer is false.
bool returnsWithoutBlocking(const std::vector<std::string>& fifos,
                            const std::function<void()>& action);

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_FILES_H_
