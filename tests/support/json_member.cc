/*
 * Cuts a member's raw value text out of JSON written as "name": value. The value ends at the next
 * comma or line break, quotes are kept, and a missing name gives an empty result.
 */
#include "tests/support/json_member.h"

namespace tolmo {
namespace test {

std::string jsonMember(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return json.substr(from, json.find_first_of(",\n", from) - from);
}

}  // namespace test
}  // namespace tolmo
