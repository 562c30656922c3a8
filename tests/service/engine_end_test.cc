#include "engine/service/engine_end.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tolmo {
namespace {

// Each end's last line and status: a clean stop (1) apart from the failures the service unit
// restarts after (4, 5) and from the refused start it does not (3); a module's value is its
// own status, as the parent sees it.
TEST(EngineEnd, EachEndSaysWhyAndHasItsStatus) {
  const struct {
    EngineEnd end;
    int stop_value;
    const char* line;
    int status;
  } cases[] = {
      {EngineEnd::kInterrupted, 0,
       "Engine ends: interrupt received, the running day is written (exit status 1)\n", 1},
      {EngineEnd::kRefused, 0,
       "Engine ends: its start is refused, nothing else was touched (exit status 3)\n", 3},
      {EngineEnd::kInputFailed, 0,
       "Engine ends: input queue failure, the running day is written (exit status 4)\n", 4},
      {EngineEnd::kOutputFailed, 0,
       "Engine ends: output queue failure, the running day is written (exit status 5)\n", 5},
      {EngineEnd::kModuleStopped, 7,
       "Engine ends: a module stopped it with the value 7, the running day is written (exit "
       "status 7)\n",
       7},
      {EngineEnd::kModuleStopped, 258,
       "Engine ends: a module stopped it with the value 258, the running day is written (exit "
       "status 2)\n",
       258},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(c.status, endEngine(c.end, c.stop_value, out)) << c.line;
    EXPECT_EQ(c.line, out.str());
  }
}

}  // namespace
}  // namespace tolmo
