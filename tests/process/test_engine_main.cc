// The engine with one small test module in place of the calculation modules, so that whole-
// program tests can see day files, module results and a slow cycle. The module acts on the
// marker in values[0]: 1 asks for no output, 2 stops the engine with 7, 3 makes the cycle slow
// (it prints "slow cycle started" and then takes half a second).
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "engine/runtime/engine_main.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"

namespace {

const char kReport[] = "_TolmoT.tol";
const char kData[] = "_TolmoT.dat";

class DayFileModule : public CTolmoModule {
 public:
  DayFileModule(const std::vector<std::string>& folders, CReportManager* clock)
      : CTolmoModule(folders, clock), clock_(clock) {}
  ~DayFileModule() override {
    if (!registered_) return;
    beforeCloseFile(kReport);
    beforeCloseFile(kData);
  }

  int run(const CTolmoInput& input, CTolmoOutput* output) override {
    if (!registered_) {
      addOutputStream(kReport, false);
      addOutputStream(kData, false);
      registered_ = true;
    }
    checkAndUpdateOutputPath();
    ++cycles_;
    output->lab_eu903[0] = cycles_;
    const double marker = input.values[0];
    if (marker == 1) return 0xFFFF;
    if (marker == 2) return 7;
    if (marker == 3) {
      std::cout << "slow cycle started" << std::endl;
      usleep(500000);
    }
    return 0;
  }

  // Writes how many cycles the day saw and when the last one ran.
  void beforeCloseFile(const std::string& suffix) override {
    for (std::ofstream* stream : getOutputStreams(suffix)) {
      *stream << suffix << " cycles " << cycles_ << " written at " << clock_->getTime4Report()
              << "\n";
    }
  }
  void clearDayData() override { cycles_ = 0; }

 private:
  CReportManager* clock_;
  bool registered_ = false;
  int cycles_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  return tolmo::engineMain(argc, argv,
                           [](tolmo::ModuleList& modules, const std::vector<std::string>& folders,
                              CReportManager* clock) {
                             modules.push_back(std::make_unique<DayFileModule>(folders, clock));
                           });
}
