#include "engine/runtime/channel_ranges.h"

#include "engine/runtime/channel_table.h"

namespace tolmo {

// Why these bounds, for the primary circuit and the feedwater lines of a four-loop
// pressurised-water unit:
//
// Temperatures, °C (74 thermocouples: legs, feedwater nozzles, the pressurizer's surge, spray
// and connecting lines, make-up, steam-generator and boron-injection lines). The water in these
// lines is never colder than freezing and never hotter than boiling at the highest pressure the
// primary circuit reaches: its design pressure of 17.6 MPa boils water at 354 °C, and its design
// temperature is 350 °C. -10 °C leaves a thermocouple's calibration tolerance below freezing;
// 400 °C lies 50 °C above the design temperature. A reading outside is a broken sensor, an
// open circuit or a converter's fault value, never the water.
//
// Pressures, MPa absolute (the four "10JEA" n "0CP001"). The unit is the one the pulsation's
// reference temperature 178.96 * p^0.2417 takes: it is the boiling temperature of water at p in
// MPa (100 °C at 0.1 MPa, 278 °C at 6.3 MPa, 348 °C at 15.7 MPa). The archives carry about 6.3
// MPa, a steam generator's pressure at power; the primary circuit runs at 15.7 MPa with a design
// pressure of 17.6 MPa. 20 MPa lies above either circuit's design pressure and above where the
// primary circuit's safety valves open, and below the same pressures written in kgf/cm² or bar
// (about 64 and 160), so a reading in the wrong unit is caught. No absolute pressure is below 0;
// 0 itself is a depressurised loop (the reference temperature then comes from the loop's mean
// temperature).
const std::array<ChannelKindFacts, kChannelKinds> kChannelKindFacts = {{
    {ChannelKind::kTemperature, "Temperature", "°C", {-10.0, 400.0}},
    {ChannelKind::kPressure, "Pressure", "MPa", {0.0, 20.0}},
}};

ChannelKind channelKind(int channel) {
  if (channel >= loopPressureChannel(1) && channel <= loopPressureChannel(kLoops)) {
    return ChannelKind::kPressure;
  }
  return ChannelKind::kTemperature;
}

ChannelRanges::ChannelRanges() {
  for (const ChannelKindFacts& facts : kChannelKindFacts) set(facts.kind, facts.default_range);
}

}  // namespace tolmo
