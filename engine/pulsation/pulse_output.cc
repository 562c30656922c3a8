/*
 * Maps each pulsation task's count tag to an int32_t field of the output record and copies the
 * task's half-cycle count into it. pulseCountField searches the loop groups first, building each
 * loop's tag and comparing, then the single-task tags. fillPulseCounts repeats that search for
 * every task on each call. PulseCountWriter searches once against a blank record, keeps byte
 * offsets, and reads each count through a pointer when it fills.
 */
#include "engine/pulsation/pulse_output.h"

#include <cstring>
#include <utility>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

// Element n - 1 of a four-element group belongs to loop n.
int32_t* loopField(int32_t* group, std::string (*tag_of)(int), const std::string& countTag) {
  for (int n = 1; n <= kLoops; ++n) {
    // Each loop's tag is built anew, so a lookup that misses builds kLoops strings per group.
    if (tag_of(n) == countTag) return &group[n - 1];
  }
  return nullptr;
}

}  // namespace

int32_t* pulseCountField(CTolmoOutput& output, const std::string& countTag) {
  struct Group {
    int32_t* fields;
    std::string (*tag_of)(int);
  };
  // Groups are tried before the single tags, and the first match wins.
  const Group groups[] = {{output.lab_eu903, nozzleBottomTag},
                          {output.lab_eu902, nozzleTopTag},
                          {output.kba_eu905, makeUpTag},
                          {output.jnd_eu001, boronLineTag},
                          {output.jnb_eu003, sgLineTag}};
  for (const Group& group : groups) {
    if (int32_t* field = loopField(group.fields, group.tag_of, countTag)) return field;
  }
  const std::pair<const char*, int32_t*> singles[] = {
      {kSprayBottomTag, &output.jef_eu916},
      {kSprayTopTag, &output.jef_eu915},
      {kConnectingUnderPressurizerTag, &output.jef_eu926},
      {kConnectingAtLoopTag, &output.jef_eu927},
      {kConnectingBottomTag, &output.jef_eu911},
      {kConnectingTopTag, &output.jef_eu910}};
  for (const auto& single : singles) {
    if (countTag == single.first) return single.second;
  }
  return nullptr;
}

void fillPulseCounts(const PulseTasks& tasks, CTolmoOutput* output) {
  for (const auto& entry : tasks) {
    if (int32_t* field = pulseCountField(*output, entry.first)) *field = entry.second.m_count;
  }
}

PulseCountWriter::PulseCountWriter(const PulseTasks& tasks) {
  // A value-initialised record only locates fields: a field's byte offset is the same in every
  // CTolmoOutput.
  CTolmoOutput layout{};
  const auto* base = reinterpret_cast<const unsigned char*>(&layout);
  for (const auto& [tag, task] : tasks) {
    const int32_t* field = pulseCountField(layout, tag);
    // Tasks whose tag matches no field get no entry, so fill never touches a field for them.
    if (field == nullptr) continue;
    const auto offset =
        static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(field) - base);
    // The pointer, not the count, is stored, so fill writes each count as it stands at the time of
    // the call.
    fields_.emplace_back(&task.m_count, offset);
  }
}

void PulseCountWriter::fill(CTolmoOutput* output) const {
  auto* base = reinterpret_cast<unsigned char*>(output);
  for (const auto& [count, offset] : fields_) {
    std::memcpy(base + offset, count, sizeof *count);
  }
}

}  // namespace tolmo
