// Replays the seed corpus of a fuzz target through the same entry point, so the normal build
// (no clang, no libFuzzer) checks every seed: a broken promise of the code under test
// aborts, a sanitizer build reports memory and undefined-behaviour faults. Argument: the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " corpus_folder" << std::endl;
    return 1;
  }
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    std::cout << "seed " << entry.path().filename().string() << std::endl;  // named before a crash
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  std::cout << "replayed " << replayed << " corpus files" << std::endl;
  return replayed > 0 ? 0 : 1;  // an empty or missing corpus is a fault of the test set-up
}
