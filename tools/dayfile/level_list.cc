/*
 * Reads lines of "USED WHOLE [REGISTERED]" and answers with one JSON document that gives each
 * line's percent and severity level from standingOf, along with the warning percent and the day
 * report's no-data text. All input is parsed before anything is written, so a bad line leaves the
 * output empty and only sets the error.
 */
#include "tools/dayfile/level_list.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/runtime/report_text.h"
#include "engine/runtime/severity.h"
#include "tools/dayfile/task_review.h"
#include "tools/dayfile/text_format.h"

namespace dayfile {

namespace {

constexpr char kNone[] = "-";

// A finite number, or nothing for "-"; false for anything else.
bool readFigure(const std::string& word, std::optional<double>* figure) {
  // "-" stands for no figure and clears the optional rather than setting it to zero.
  if (word == kNone) {
    figure->reset();
    return true;
  }
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // The whole word must be a number, so "12abc" is rejected; strtod accepts "inf" and "nan", but
  // the isfinite check rejects them; "1e3" reads as 1000.
  if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  *figure = value;
  return true;
}

}  // namespace

std::optional<LevelQuery> parseLevelLine(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  // One word, or four or more, is rejected; an empty line fails too, since it has no words.
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  LevelQuery query;
  if (!readFigure(words[0], &query.used) || !readFigure(words[1], &query.whole)) {
    return std::nullopt;
  }
  if (words.size() == 3) {
    // REGISTERED is strictly "0" or "1"; when it is absent, registered keeps the value LevelQuery
    // starts with.
    if (words[2] != "0" && words[2] != "1") return std::nullopt;
    query.registered = words[2] == "1";
  }
  return query;
}

bool writeLevels(std::istream& in, std::ostream& out, std::string* error) {
  std::vector<Standing> standings;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::optional<LevelQuery> query = parseLevelLine(line);
    if (!query) {
      *error = "line " + std::to_string(number) + ": expected USED WHOLE [REGISTERED]";
      return false;
    }
    standings.push_back(standingOf(query->used, query->whole, query->registered));
  }
  out << "{\"warning_percent\": " << tolmo::kWarningPercent
      << ",\n \"no_data_text\": " << jsonString(tolmo::kNoDataText) << ",\n \"levels\": [";
  const char* separator = "\n  ";
  for (const Standing& standing : standings) {
    out << separator
        << "{\"percent\": " << (standing.percent ? jsonNumber(*standing.percent) : "null")
        << ", \"level\": \"" << tolmo::severityName(standing.level) << "\"}";
    separator = ",\n  ";
  }
  // With no lines, "levels" is written as [] on the same line.
  out << (standings.empty() ? "]}\n" : "\n ]}\n");
  return true;
}

}  // namespace dayfile
