// The live page's links to the drawn pages, found in a folder, and the page's own text: nothing
// fetched from elsewhere, the red tasks before the newest record, before the list of all.
#include "tools/live/live_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/live/live_folder.h"

namespace tolmo {
namespace {

TEST(PageLinksTest, OverviewFirstThenTheDaysNewestFirst) {
  test::LiveFolder folder;
  folder.write("brk1_2012_03/brk1_2012_03_07_charts/index.html", "");
  folder.write("brk1_2012_03/brk1_2012_03_08_charts/index.html", "");
  folder.write("brk1_2012_02/brk1_2012_02_29_charts/index.html", "");
  folder.write("brk1_2012_03/brk1_2012_03_09_charts/chart.png", "");           // no page yet
  folder.write("brk1_2012_03/brk1_2012_03_09_running_charts/index.html", "");  // the day so far
  folder.write("brk1_2012_04_01_charts/index.html", "");  // beside the month folders
  folder.write("overview/index.html", "");
  std::filesystem::create_symlink(folder.out() + "/brk1_2012_03", folder.out() + "/brk1_2012_05");
  const std::vector<PageLink> links = pageLinks(folder.out());
  std::vector<std::string> shown;
  for (const PageLink& link : links) shown.push_back(link.path + " " + link.text);
  const std::vector<std::string> expected = {
      "overview/index.html overview",
      "brk1_2012_04_01_charts/index.html 01.04.2012",
      "brk1_2012_03/brk1_2012_03_09_running_charts/index.html 09.03.2012, текущие сутки",
      "brk1_2012_03/brk1_2012_03_08_charts/index.html 08.03.2012",
      "brk1_2012_03/brk1_2012_03_07_charts/index.html 07.03.2012",
      "brk1_2012_02/brk1_2012_02_29_charts/index.html 29.02.2012",
  };
  EXPECT_EQ(shown, expected);
}

TEST(LivePageTest, SelfContainedInItsOrder) {
  const std::string page = livePage({{"a&b/index.html", "<day>"}}, 420);
  EXPECT_NE(page.find("<a href=\"/files/a&amp;b/index.html\">&lt;day&gt;</a>"), std::string::npos);
  EXPECT_NE(page.find("data-no-data-seconds=\"420\""), std::string::npos);
  for (const char* external : {"http:", "https:", "src=", "@import", "url("}) {
    EXPECT_EQ(page.find(external), std::string::npos) << external;
  }
  const std::size_t red = page.find("id=\"red-tasks\"");
  const std::size_t newest = page.find("id=\"newest\"");
  const std::size_t today = page.find("id=\"charts\"");
  const std::size_t all = page.find("id=\"tasks\"");
  EXPECT_LT(red, newest);
  EXPECT_LT(newest, today);
  EXPECT_LT(today, all);
  EXPECT_NE(all, std::string::npos);
}

TEST(LivePageTest, WithoutPagesSaysSo) {
  EXPECT_NE(livePage({}, 300).find("id=\"no-pages\""), std::string::npos);
}

}  // namespace
}  // namespace tolmo
