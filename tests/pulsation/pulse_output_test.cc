/*
 * Checks how pulsation counts reach the output record: fillPulseCounts copies each task's m_count
 * into the count field its tag names, and pulseCountField finds a field by tag. The record is
 * filled with 0x5A bytes first, so any field the code leaves alone still reads kUntouched. kFields
 * lists the count fields as member pointers, and FieldOf reads them, so one loop can check them
 * all.
 */
#include "engine/pulsation/pulse_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolmo {

namespace {

// Four 0x5A bytes read as one int32_t; a field still holding this value was not written.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// Every count field of the record with the tag that owns it; nullptr marks the fourth slots of
// the make-up, boron-injection and steam-generator-line groups, which have no task.
struct Field {
  const char* tag;
  // Member pointer for a field that stands alone; when it is set, group and index are ignored.
  int32_t CTolmoOutput::*single;
  // Member pointer to a four-slot array, used with index only when single is nullptr.
  int32_t (CTolmoOutput::*group)[4];
  int index;
};

const Field kFields[] = {
    {"10LAB10EU903_XQ01", nullptr, &CTolmoOutput::lab_eu903, 0},
    {"10LAB20EU903_XQ01", nullptr, &CTolmoOutput::lab_eu903, 1},
    {"10LAB30EU903_XQ01", nullptr, &CTolmoOutput::lab_eu903, 2},
    {"10LAB40EU903_XQ01", nullptr, &CTolmoOutput::lab_eu903, 3},
    {"10LAB10EU902_XQ01", nullptr, &CTolmoOutput::lab_eu902, 0},
    {"10LAB20EU902_XQ01", nullptr, &CTolmoOutput::lab_eu902, 1},
    {"10LAB30EU902_XQ01", nullptr, &CTolmoOutput::lab_eu902, 2},
    {"10LAB40EU902_XQ01", nullptr, &CTolmoOutput::lab_eu902, 3},
    {"10JEF10EU916_XQ01", &CTolmoOutput::jef_eu916, nullptr, 0},
    {"10JEF10EU915_XQ01", &CTolmoOutput::jef_eu915, nullptr, 0},
    {"10JEF10EU926_XQ01", &CTolmoOutput::jef_eu926, nullptr, 0},
    {"10JEF10EU927_XQ01", &CTolmoOutput::jef_eu927, nullptr, 0},
    {"10JEF10EU911_XQ01", &CTolmoOutput::jef_eu911, nullptr, 0},
    {"10JEF10EU910_XQ01", &CTolmoOutput::jef_eu910, nullptr, 0},
    {"10KBA10EU905_XQ01", nullptr, &CTolmoOutput::kba_eu905, 0},
    {"10KBA20EU905_XQ01", nullptr, &CTolmoOutput::kba_eu905, 1},
    {"10KBA30EU905_XQ01", nullptr, &CTolmoOutput::kba_eu905, 2},
    {nullptr, nullptr, &CTolmoOutput::kba_eu905, 3},
    {"10JND10EU001_XQ01", nullptr, &CTolmoOutput::jnd_eu001, 0},
    {"10JND20EU001_XQ01", nullptr, &CTolmoOutput::jnd_eu001, 1},
    {"10JND30EU001_XQ01", nullptr, &CTolmoOutput::jnd_eu001, 2},
    {nullptr, nullptr, &CTolmoOutput::jnd_eu001, 3},
    {"10JNB10EU003_XQ01", nullptr, &CTolmoOutput::jnb_eu003, 0},
    {"10JNB20EU003_XQ01", nullptr, &CTolmoOutput::jnb_eu003, 1},
    {"10JNB30EU003_XQ01", nullptr, &CTolmoOutput::jnb_eu003, 2},
    {nullptr, nullptr, &CTolmoOutput::jnb_eu003, 3},
};

// Picks the single field when there is one; otherwise it indexes the group array.
int32_t& FieldOf(CTolmoOutput& output, const Field& field) {
  return field.single != nullptr ? output.*field.single : (output.*field.group)[field.index];
}

TEST(PulseOutputTest, EachTaskCountGoesToTheFieldOfItsTag) {
  PulseTasks tasks;
  initTaskList(tasks);
  // Each count becomes 1000 plus the task number, so every count differs and a count written to
  // the wrong field fails: task number 1 gives 1001.
  for (auto& entry : tasks) entry.second.m_count = 1000 + entry.second.m_dayData.m_id;
  CTolmoOutput output;
  std::memset(&output, 0x5A, sizeof output);

  fillPulseCounts(tasks, &output);

  for (const Field& field : kFields) {
    if (field.tag == nullptr) {
      EXPECT_EQ(kUntouched, FieldOf(output, field)) << "fourth slot, index " << field.index;
    } else {
      EXPECT_EQ(tasks.at(field.tag).m_count, FieldOf(output, field)) << field.tag;
    }
  }
  EXPECT_EQ(1001, output.jef_eu916);  // task number 1
  EXPECT_EQ(1005, output.lab_eu903[0]);
  CTolmoOutput untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  // Bytes from max_feedwater up to, but not including, jnd_eu001 must match an all-0x5A record
  // byte for byte.
  EXPECT_EQ(0,
            std::memcmp(&untouched.max_feedwater, &output.max_feedwater,
                        offsetof(CTolmoOutput, jnd_eu001) - offsetof(CTolmoOutput, max_feedwater)))
      << "the stratification fields stay as they were";
}

TEST(PulseOutputTest, TagWithoutAFieldFindsNothing) {
  CTolmoOutput output{};
  EXPECT_EQ(nullptr, pulseCountField(output, "10KBA50EU905_XQ01"));
  EXPECT_EQ(nullptr, pulseCountField(output, ""));
  // The lookup knows the fourth make-up slot, yet fillPulseCounts leaves it because no catalogue
  // task carries this tag.
  EXPECT_EQ(&output.kba_eu905[3], pulseCountField(output, "10KBA40EU905_XQ01"));
}

}  // namespace

}  // namespace tolmo
