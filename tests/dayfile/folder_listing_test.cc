// The listing of an output folder (dayfile_reader --list): each day's files by role, found by the
// engine's names in the month folders and in the folder itself, and what is passed by (temporary
// files, other names, symbolic links, page folders without a page).
#include "tools/dayfile/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/files.h"

namespace dayfile {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder as the top of an output folder, so the names written in
// one test never reach another's listing.
class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override { top_ = tolmo::test::makeTempDir(); }
  // The error_code form of remove_all keeps a failed clean-up from throwing out of TearDown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }
  void write(const std::string& relative) {
    const fs::path path = fs::path(top_) / relative;
    // Parent folders are made first, so a month folder or page folder comes into being by writing
    // one file inside it; the tests check only names, and every file just holds "x".
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  std::string text() {
    const auto listing = listFolder(top_);
    // An empty optional becomes the text "no listing", so a failed listing shows up as a plain
    // mismatch against the expected text instead of a dereference of nothing.
    if (!listing) return "no listing";
    std::ostringstream out;
    writeListingText(*listing, out);
    return out.str();
  }

  std::string top_;
};

TEST_F(FolderListingTest, EachDaysFilesByRoleOldestFirst) {
  const std::string month = "brk1_2012_03/";
  write(month + "brk1_2012_03_07_TolmoT.tol");
  write(month + "brk1_2012_03_07_TolmoT.dat");
  write(month + "brk1_2012_03_07_TolmoT.dat.2");
  write(month + "brk1_2012_03_07_TolmoT.dat.1");
  write(month + "brk1_2012_03_07_TolmoT.tol.1");
  write(month + "brk1_2012_03_07_charts/index.html");
  write(month + "brk1_2012_03_08_TolmoT.running.tol");
  write(month + "brk1_2012_03_08_TolmoT.running.dat");
  write(month + "brk1_2012_03_08_running_charts/index.html");
  // 2012 is a leap year, so 29 February is a real date and this file is listed.
  write("brk1_2012_02/brk1_2012_02_29_TolmoT.dat");
  // The day file that went into the folder itself while its month folder could not be made.
  write("brk1_2012_03_07_TolmoT.dat");
  write("brk1_2012_03_09_TolmoT.tol");
  // The overview page has no date and is listed last, on its own line.
  write("overview/index.html");
  // Passed by: a file being written, other names, a page folder without its page, a link.
  write(month + "brk1_2012_03_07_TolmoT.dat.tmp");
  write(month + "brk1_2012_03_10_TolmoT.running.dat.tmp");
  write(month + "brk2_2012_03_07_TolmoT.dat");
  write(month + "brk1_2012_03_07_TolmoT.csv");
  // A page folder holding no index.html gives no page line, and 2012-03-11 appears nowhere below.
  write(month + "brk1_2012_03_11_charts/chart.png");
  write("brk1_2012_04_not_a_month/brk1_2012_04_01_TolmoT.dat");
  // The link points at a real day file, yet 2012-03-12 is missing from the expected text.
  fs::create_symlink(top_ + "/" + month + "brk1_2012_03_07_TolmoT.dat",
                     top_ + "/" + month + "brk1_2012_03_12_TolmoT.dat");

  // The expected text fixes the order: days oldest first, and within a day report, data, copies,
  // then page.
  EXPECT_EQ(text(),
            "2012-02-29 data brk1_2012_02/brk1_2012_02_29_TolmoT.dat\n"
            "2012-03-07 report brk1_2012_03/brk1_2012_03_07_TolmoT.tol\n"
            "2012-03-07 data brk1_2012_03/brk1_2012_03_07_TolmoT.dat\n"
            "2012-03-07 copy brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1\n"
            "2012-03-07 copy brk1_2012_03_07_TolmoT.dat\n"
            "2012-03-07 copy brk1_2012_03/brk1_2012_03_07_TolmoT.dat.1\n"
            "2012-03-07 copy brk1_2012_03/brk1_2012_03_07_TolmoT.dat.2\n"
            "2012-03-07 page brk1_2012_03/brk1_2012_03_07_charts/index.html\n"
            "2012-03-08 running_report brk1_2012_03/brk1_2012_03_08_TolmoT.running.tol\n"
            "2012-03-08 running_data brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat\n"
            "2012-03-08 running_page brk1_2012_03/brk1_2012_03_08_running_charts/index.html\n"
            "2012-03-09 report brk1_2012_03_09_TolmoT.tol\n"
            "overview overview/index.html\n");
}

TEST_F(FolderListingTest, JsonNamesEveryRoleAndNullForAMissingFile) {
  write("brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat");
  // A day found only through a copy still gets an entry, with every other role null.
  write("brk1_2012_03/brk1_2012_03_07_TolmoT.dat.1");
  const auto listing = listFolder(top_);
  ASSERT_TRUE(listing);
  std::ostringstream out;
  writeListingJson(*listing, out);
  EXPECT_EQ(out.str(),
            "{\n  \"days\": [\n"
            "    {\"date\": \"2012-03-07\", \"report\": null, \"data\": null, \"copies\": "
            "[\"brk1_2012_03/brk1_2012_03_07_TolmoT.dat.1\"], \"running_report\": null, "
            "\"running_data\": null, \"page\": null, \"running_page\": null},\n"
            "    {\"date\": \"2012-03-08\", \"report\": null, \"data\": null, \"copies\": [], "
            "\"running_report\": null, \"running_data\": "
            "\"brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat\", \"page\": null, "
            "\"running_page\": null}\n"
            "  ],\n  \"overview\": null\n}\n");

  std::ostringstream empty;
  // An empty listing still prints an empty days array and a null overview.
  writeListingJson(FolderListing{}, empty);
  EXPECT_EQ(empty.str(), "{\n  \"days\": [],\n  \"overview\": null\n}\n");
  // A folder that does not exist gives no listing at all, which differs from an empty one.
  EXPECT_FALSE(listFolder(top_ + "/none"));
}

}  // namespace
}  // namespace dayfile
