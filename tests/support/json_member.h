// The text of one member of a JSON object written one member to a line, as the engine's
// status.json is: enough for tests that look at a member or two without a JSON parser.
#ifndef TOLMO_TESTS_SUPPORT_JSON_MEMBER_H_
#define TOLMO_TESTS_SUPPORT_JSON_MEMBER_H_

#include <string>

namespace tolmo {
namespace test {

// The text after `"name": ` up to the next comma or line end; "" when there is no such member.
std::string jsonMember(const std::string& json, const std::string& name);

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_JSON_MEMBER_H_
