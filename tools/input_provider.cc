// input_provider: replays recorded archive files into the engine's input queue.
// Only its usage so far; the replay itself arrives with the replay tools.
#include <iostream>

int main(int /*argc*/, char* argv[]) {
  std::cout << "incorrect input parameters" << std::endl;
  std::cout << "usage:" << std::endl;
  std::cout << argv[0] << " input_file_path" << std::endl;
  return 1;
}
