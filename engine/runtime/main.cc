// The calculation engine: reads plant snapshots from the input queue, runs the calculation
// modules once per snapshot, sends the current results to the output queue and writes the day
// files.
#include <iostream>

#include "engine/pulsation/engine_modules.h"
#include "engine/runtime/engine_main.h"

int main(int argc, char* argv[]) {
  return tolmo::engineMain(argc, argv, tolmo::createEngineModules, std::cout);
}
