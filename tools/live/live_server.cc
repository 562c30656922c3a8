// The live page's server: OUTPUT_FOLDER [--listen ADDR:PORT] [--no-data SECONDS]. Read-only; it
// answers GET and HEAD through answerGet() and every other method with 405. Its first line
// names the address it listens on; it runs until it is stopped by a signal.
#include <httplib.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "engine/runtime/command_line.h"
#include "tools/live/live_arguments.h"
#include "tools/live/live_routes.h"

namespace {

// The `now` that `answerGet` takes: seconds since the system clock's epoch, with their fraction.
double wallClockSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void send(const tolmo::Reply& reply, httplib::Response& response) {
  response.status = reply.status;
  // `no-store` keeps the browser from answering the page's repeated polls from its cache.
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_content(reply.body, reply.content_type);
}

// `options` and `today` are captured by reference, so they must outlive the server; in `main` they
// live until `listen_after_bind` returns.
void route(httplib::Server& server, const tolmo::LiveOptions& options, tolmo::TodayCharts& today) {
  // GET handlers answer HEAD too, without the body.
  server.Get(
      ".*", [&options, &today](const httplib::Request& request, httplib::Response& response) {
        send(tolmo::answerGet(options, request.target, wallClockSeconds(), &today), response);
      });
  const auto refuse = [](const httplib::Request&, httplib::Response& response) {
    send(tolmo::methodNotAllowed(), response);
    // A 405 names the methods that are served.
    response.set_header("Allow", "GET, HEAD");
  };
  server.Post(".*", refuse);
  server.Put(".*", refuse);
  server.Patch(".*", refuse);
  server.Delete(".*", refuse);
  server.Options(".*", refuse);
  server.set_payload_max_length(0);
}

std::string shownAddress(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{"live_server", tolmo::liveUsage(), true};
  if (const auto status = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *status;
  }
  const tolmo::LiveArguments arguments =
      tolmo::parseLiveArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments.error.empty()) {
    std::cerr << "live_server: " << arguments.error << '\n' << tolmo::liveUsage();
    return tolmo::kUsageError;
  }
  httplib::Server server;
  // Built once, so that its cached JSON is shared by every request and by every handler thread.
  tolmo::TodayCharts today(arguments.options.folder);
  route(server, arguments.options, today);
  int port = arguments.port;
  // Port 0 lets the system choose a port; the chosen port is stored in `port`, so the printed
  // address names the real one.
  const bool bound = port == 0 ? (port = server.bind_to_any_port(arguments.host)) > 0
                               : server.bind_to_port(arguments.host, port);
  if (!bound) {
    // The message names the requested port, which may be 0.
    std::cout << "live_server: cannot listen on " << shownAddress(arguments.host, arguments.port)
              << std::endl;
    return 1;
  }
  // `endl` flushes, so a program reading this output sees the address before the server starts to
  // block.
  std::cout << "live_server: serving " << arguments.options.folder << " on http://"
            << shownAddress(arguments.host, port) << "/" << std::endl;
  // Blocks while serving; returns only when the server stops.
  return server.listen_after_bind() ? 0 : 1;
}
