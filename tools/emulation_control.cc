// emulation_control: watches the processes of a replay and ends them together.
// Only its usage so far; the replay itself arrives with the replay tools.
#include <iostream>

int main(int /*argc*/, char* argv[]) {
  std::cout << "incorrect input parameters" << std::endl;
  std::cout << "usage:" << std::endl;
  std::cout << argv[0] << " pid name [pid name [pid name]]" << std::endl;
  return 1;
}
