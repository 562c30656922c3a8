// The engine with one small test module in place of the calculation modules, so that whole-
// program tests can see day files, module results and a slow cycle. The module acts on the
// marker in values[0]: 1 asks for no output, 2 stops the engine with 7, 3 makes the cycle slow
// (it prints "slow cycle started" and then takes half a second), 4 asks for no output after 10 ms.
// Its day report says how many cycles the day saw and the time of the last one; its day data, how
// many cycles.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/service/engine_main.h"

namespace {

class CountingModule : public CTolmoModule {
 public:
  explicit CountingModule(CReportManager* clock) : clock_(clock) {}

  int run(const CTolmoInput& input, CTolmoOutput* output) override {
    ++cycles_;
    last_ = clock_->getTime4Report();
    output->lab_eu903[0] = cycles_;
    const double marker = input.values[0];
    if (marker == 4) usleep(10000);
    if (marker == 1 || marker == 4) return 0xFFFF;
    if (marker == 2) return 7;
    if (marker == 3) {
      std::cout << "slow cycle started" << std::endl;
      usleep(500000);
    }
    return 0;
  }
  std::string dayData(const tm&) const override {
    return "data: cycles " + std::to_string(cycles_) + "\n";
  }
  std::string dayReport() const override {
    return "report: cycles " + std::to_string(cycles_) + ", last at " + last_ + "\n";
  }
  void clearDayData() override { cycles_ = 0; }

 private:
  CReportManager* clock_;
  int cycles_ = 0;
  std::string last_;
};

}  // namespace

int main(int argc, char* argv[]) {
  return tolmo::engineMain(
      argc, argv,
      [](CReportManager* clock, const CSettings&) {
        tolmo::ModuleList modules;
        modules.push_back(std::make_unique<CountingModule>(clock));
        return modules;
      },
      std::cout);
}
