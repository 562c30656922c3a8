/*
 * Lists an output folder by walking its month folders and then the folder itself, one level deep
 * each, and handing each entry's name to a Collector that gathers day files and page folders by
 * date. Each recognised name takes the first free role of its day (report, data, running report,
 * running data, page, running page). Numbered copies, and any later file for a role already taken,
 * go to a per-day copy list that days() sorts reports first, then by number. The result is written
 * either as one text line per file or as one JSON document.
 */
#include "tools/dayfile/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "engine/runtime/json_text.h"

namespace dayfile {

namespace fs = std::filesystem;

namespace {

using tolmo::DayFileKind;
using tolmo::NameDate;

struct Entry {
  std::string name;
  bool folder;
};

// The regular files and real folders directly inside `folder`, by name.
std::vector<Entry> entries(const fs::path& folder) {
  std::vector<Entry> found;
  std::error_code error;
  // A failure to open or advance the iterator ends the scan without a report, so an unreadable
  // folder gives the entries found so far, possibly none.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    // symlink_status does not follow links, so a link is neither a regular file nor a directory
    // here and is passed by; an entry whose status cannot be read is passed by as well.
    const fs::file_status status = fs::symlink_status(it->path(), status_error);
    if (fs::is_regular_file(status) || fs::is_directory(status)) {
      found.push_back({it->path().filename().string(), fs::is_directory(status)});
    }
  }
  // Sorting by name makes the order of processing, and so which of two files takes a role first,
  // independent of the order the directory yields.
  std::sort(found.begin(), found.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return found;
}

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

using DateKey = std::tuple<int, int, int>;

// The tuple compares year, then month, then day, so both maps keep days oldest first.
DateKey keyOf(const NameDate& date) { return {date.year, date.month, date.day}; }

struct Copy {
  DayFileKind kind;
  int number;
  std::string path;
};

class Collector {
 public:
  // The day files and page folders directly inside `folder`, `prefix` its relative path.
  void collect(const fs::path& folder, const std::string& prefix) {
    for (const Entry& entry : entries(folder)) {
      if (entry.folder) {
        page(folder, prefix, entry.name);
      } else {
        file(prefix, entry.name);
      }
    }
  }

  std::vector<ListedDay> days() {
    std::vector<ListedDay> listed;
    // Each day is moved out of days_, so this is called once, after every collect call.
    for (auto& [key, day] : days_) {
      // operator[] gives an empty copy list for a day that has no copies.
      std::vector<Copy>& copies = copies_[key];
      // kind != kReport is false for reports, so reports sort first; within a kind the number
      // decides, and stable_sort keeps the found order among role duplicates, which all have
      // number 0. E.g. data.1, report.2 and a duplicate data file come out as report.2, the
      // duplicate, data.1.
      std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::make_tuple(a.kind != DayFileKind::kReport, a.number) <
               std::make_tuple(b.kind != DayFileKind::kReport, b.number);
      });
      for (const Copy& copy : copies) day.copies.push_back(copy.path);
      listed.push_back(std::move(day));
    }
    return listed;
  }

 private:
  ListedDay& dayOf(const NameDate& date) {
    // operator[] creates the day on first use; setting the date each time is harmless, since one
    // key always has one date.
    ListedDay& day = days_[keyOf(date)];
    day.date = date;
    return day;
  }

  void file(const std::string& prefix, const std::string& name) {
    const auto parsed = tolmo::parseDayFileName(name);
    // Names that do not parse as day-file names are passed by.
    if (!parsed) return;
    // The day is created even when the file ends up only among the copies.
    ListedDay& day = dayOf(parsed->date);
    const std::string path = prefix + name;
    // A numbered copy never takes a role, even when that role is still free.
    if (parsed->copy > 0) {
      copies_[keyOf(parsed->date)].push_back({parsed->kind, parsed->copy, path});
      return;
    }
    const bool report = parsed->kind == DayFileKind::kReport;
    std::optional<std::string>& role = parsed->running
                                           ? (report ? day.running_report : day.running_data)
                                           : (report ? day.report : day.data);
    // The first file for a role keeps it. Because month folders are collected first, a name found
    // both there and in the folder itself keeps the month folder's path, and the other goes to the
    // copies with number 0.
    if (!role) {
      role = path;
    } else {
      copies_[keyOf(parsed->date)].push_back({parsed->kind, 0, path});
    }
  }

  void page(const fs::path& folder, const std::string& prefix, const std::string& name) {
    const auto parsed = tolmo::parseChartsFolderName(name);
    // A charts folder counts only when it holds the page as a regular file.
    if (!parsed || !isRegularFile(folder / name / tolmo::kPageName)) return;
    ListedDay& day = dayOf(parsed->date);
    std::optional<std::string>& role = parsed->running ? day.running_page : day.page;
    // A second folder for a role already taken is dropped, not listed among the copies.
    if (!role) role = prefix + name + "/" + tolmo::kPageName;
  }

  std::map<DateKey, ListedDay> days_;
  std::map<DateKey, std::vector<Copy>> copies_;
};

std::string jsonPath(const std::optional<std::string>& path) {
  return path ? tolmo::jsonString(*path) : "null";
}

}  // namespace

std::optional<FolderListing> listFolder(const std::string& folder) {
  std::error_code error;
  // On an error is_directory answers false, so an unreadable or missing path gives nothing.
  if (!fs::is_directory(folder, error)) return std::nullopt;
  Collector collector;
  const fs::path root(folder);
  // Month folders first, so that their files take the day's roles before the folder's own.
  for (const Entry& entry : entries(root)) {
    if (entry.folder && tolmo::parseMonthFolderName(entry.name)) {
      collector.collect(root / entry.name, entry.name + "/");
    }
  }
  // This pass also offers every folder of the root to page(), month folders included, and takes
  // the root's own day files after the month folders' files.
  collector.collect(root, "");
  FolderListing listing;
  listing.days = collector.days();
  const std::string overview = std::string(tolmo::kOverviewFolder) + "/" + tolmo::kPageName;
  // The overview is listed only when its page exists as a regular file.
  if (isRegularFile(root / overview)) listing.overview = overview;
  return listing;
}

void writeListingText(const FolderListing& listing, std::ostream& out) {
  for (const ListedDay& day : listing.days) {
    const std::string date = tolmo::isoDate(day.date);
    const auto line = [&out, &date](const char* role, const std::optional<std::string>& path) {
      if (path) out << date << ' ' << role << ' ' << *path << '\n';
    };
    line("report", day.report);
    line("data", day.data);
    // Copies are printed between data and the running files, which is the same place they take in
    // the JSON.
    for (const std::string& copy : day.copies) out << date << " copy " << copy << '\n';
    line("running_report", day.running_report);
    line("running_data", day.running_data);
    line("page", day.page);
    line("running_page", day.running_page);
  }
  if (listing.overview) out << "overview " << *listing.overview << '\n';
}

void writeListingJson(const FolderListing& listing, std::ostream& out) {
  out << "{\n  \"days\": [";
  // The separator trick puts a newline before the first day and ",\n" before each later one, so no
  // trailing comma is written.
  const char* separator = "\n";
  for (const ListedDay& day : listing.days) {
    out << separator << "    {\"date\": \"" << tolmo::isoDate(day.date)
        << "\", \"report\": " << jsonPath(day.report) << ", \"data\": " << jsonPath(day.data)
        << ", \"copies\": [";
    for (size_t i = 0; i < day.copies.size(); ++i) {
      out << (i ? ", " : "") << tolmo::jsonString(day.copies[i]);
    }
    out << "], \"running_report\": " << jsonPath(day.running_report)
        << ", \"running_data\": " << jsonPath(day.running_data)
        << ", \"page\": " << jsonPath(day.page)
        << ", \"running_page\": " << jsonPath(day.running_page) << "}";
    separator = ",\n";
  }
  // With no days the array closes on the same line as "\"days\": [", giving "\"days\": []".
  out << (listing.days.empty() ? "" : "\n  ")
      << "],\n  \"overview\": " << jsonPath(listing.overview) << "\n}\n";
}

}  // namespace dayfile
