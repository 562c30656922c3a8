// The task titles the reader prints, and the small texts of its output: times of the day,
// timestamps, numbers, CSV fields and JSON strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"
#include "tools/dayfile/timestamp.h"

namespace {

// The title the reader gives a block of the kind and number, or nothing.
std::optional<std::string> taskTitle(int kind, int number) {
  const std::optional<dayfile::TaskFacts> facts = dayfile::taskFacts(kind, number);
  if (!facts) return std::nullopt;
  return std::string(facts->title);
}

struct TitleCase {
  int kind;
  int number;
  const char* title;  // nullptr: no such task
};

// The Latin letters inside Cyrillic words are written as \x escapes so they stand out: K (4b),
// C (43), T (54), and the Latin "CAP" with its double blank before the number.
TEST(TaskTitles, CarryTheEngineTitlesByteForByte) {
  const TitleCase cases[] = {
      {1, 1, "Патрубок впрыска в КД в нижней точке сечения"},
      {1, 3, "Соединительный трубопровод под \x4bД"},
      {1, 12, "Трубопровод питательной воды перед ПГ 4 верх"},
      {1, 19, "Трубопровод \x43\x41\x50 ПГ перед ПГ  1"},
      {1, 25, "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  3"},
      {2, 2, "Соединительный трубопровод на горизонтальном участке у \x4bД"},
      {2, 6, "Трубопровод питательной воды перед ПГ-4"},
      {2, 13, "\x43тратификация горячей нитки ГЦ\x54 петли № 4"},
      {2, 14, "\x43тратификация холодной нитки ГЦ\x54 петли № 4"},
      {1, 16, nullptr},
      {1, 22, nullptr},
      {1, 26, nullptr},
      {2, 0, nullptr},
      {2, 15, nullptr},
      {3, 1, nullptr},
      {5, 1, nullptr},
  };
  for (const TitleCase& c : cases) {
    const std::optional<std::string> title = taskTitle(c.kind, c.number);
    if (c.title == nullptr) {
      EXPECT_EQ(title, std::nullopt) << c.kind << "/" << c.number;
    } else {
      EXPECT_EQ(title, std::optional<std::string>(c.title)) << c.kind << "/" << c.number;
    }
  }
}

// 23 pulsation tasks (1 to 15, 17 to 21, 23 to 25) and 14 stratification tasks (1 to 14).
TEST(TaskTitles, CoverEveryTaskOfBothModules) {
  int pulsation = 0;
  int stratification = 0;
  for (int number = -1; number <= 30; ++number) {
    pulsation += taskTitle(1, number).has_value();
    stratification += taskTitle(2, number).has_value();
  }
  EXPECT_EQ(pulsation, 23);
  EXPECT_EQ(stratification, 14);
}

TEST(TextFormat, TimeOfDayCountsBackFromMidnightForEarlierDays) {
  const struct {
    long long second;
    const char* text;
  } cases[] = {{0, "00:00:00"},       {59, "00:00:59"},
               {3661, "01:01:01"},    {86399, "23:59:59"},
               {-30, "-00:00:30"},    {-3600, "-01:00:00"},
               {-90000, "-25:00:00"}, {-2147483648LL, "-596523:14:08"}};
  for (const auto& c : cases) EXPECT_EQ(dayfile::timeText(c.second), c.text) << c.second;
}

// The date head DD.MM.YYYY turned round, then the time of the day: the engine's local time,
// without a zone.
TEST(TextFormat, TimestampIsTheLocalDateAndTimeOfTheSecond) {
  const struct {
    const char* date_head;
    int32_t second;
    const char* text;
  } cases[] = {{"07.03.2012", 0, "2012-03-07T00:00:00"},
               {"07.03.2012", 36644, "2012-03-07T10:10:44"},
               {"29.02.2024", 86399, "2024-02-29T23:59:59"},
               {"31.12.1999", 5400, "1999-12-31T01:30:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(dayfile::timestampText(c.date_head, c.second), c.text) << c.second;
  }
}

TEST(TextFormat, NumbersReadBackAsTheSameDouble) {
  const double values[] = {0.0,
                           0.1,
                           12.5,
                           -45.5,
                           1e-6,
                           1e20,
                           1.0 / 3.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -0.0};
  for (double value : values) {
    const std::string text = dayfile::numberText(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    EXPECT_EQ(dayfile::jsonNumber(value), text);
  }
  EXPECT_EQ(dayfile::numberText(-0.0), "-0");
  EXPECT_EQ(dayfile::numberText(12.5), "12.5");
}

TEST(TextFormat, NotANumberAndInfinitiesAreNamedInCsvAndNullInJson) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(dayfile::numberText(nan), "nan");
  EXPECT_EQ(dayfile::numberText(-nan), "nan");
  EXPECT_EQ(dayfile::numberText(inf), "inf");
  EXPECT_EQ(dayfile::numberText(-inf), "-inf");
  EXPECT_EQ(dayfile::jsonNumber(nan), "null");
  EXPECT_EQ(dayfile::jsonNumber(-inf), "null");
}

TEST(TextFormat, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(dayfile::csvField("Патрубок впрыска в КД"), "Патрубок впрыска в КД");
  EXPECT_EQ(dayfile::csvField("участке, низ"), "\"участке, низ\"");
  EXPECT_EQ(dayfile::csvField("a \"b\""), "\"a \"\"b\"\"\"");
  EXPECT_EQ(dayfile::csvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(dayfile::csvField(""), "");
}

TEST(TextFormat, JsonStringsEscapeQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(dayfile::jsonString("ГЦT петли № 4"), "\"ГЦT петли № 4\"");
  EXPECT_EQ(dayfile::jsonString("say \"15/03\" \\ ok"), "\"say \\\"15/03\\\" \\\\ ok\"");
  EXPECT_EQ(dayfile::jsonString(std::string("a\nb\x01\x1f", 5)), "\"a\\u000ab\\u0001\\u001f\"");
}

}  // namespace
