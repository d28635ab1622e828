#pragma once
// What the frame benchmark's loops count of a frame's parts when each part
// is finished on its own, and the lines they report it in.
#include "frame/Renderer.h"

#include <cstdint>
#include <ostream>

// Sums over the counted frames, in nanoseconds.
struct PartSums {
  std::int64_t Setup = 0; // from the frame's clock read to its first part
  std::int64_t Clouds = 0;
  std::int64_t Hud = 0;
  std::int64_t Panels = 0;
  std::int64_t Swap = 0;    // from the last part to the frame's presentation
  std::int64_t Between = 0; // from the presentation to the next clock read

  std::int64_t& Of(FramePart part)
  {
    switch (part) {
    case FramePart::Clouds:
      return Clouds;
    case FramePart::Hud:
      return Hud;
    case FramePart::Panels:
      break;
    }
    return Panels;
  }

  PartSums operator-(const PartSums& earlier) const
  {
    return {Setup - earlier.Setup,   Clouds - earlier.Clouds, Hud - earlier.Hud,
            Panels - earlier.Panels, Swap - earlier.Swap,     Between - earlier.Between};
  }

  // The milliseconds a frame of each part, one "name_ms value" line each;
  // the time between frames only where the loop has a toolkit between them.
  void Print(std::ostream& out, std::uint64_t frames, bool withBetween) const
  {
    const double perFrame = frames > 0 ? 1e6 * double(frames) : 1;
    out << "\nsetup_ms " << double(Setup) / perFrame << "\nclouds_ms " << double(Clouds) / perFrame
        << "\nhud_ms " << double(Hud) / perFrame << "\npanels_ms " << double(Panels) / perFrame
        << "\nswap_ms " << double(Swap) / perFrame;
    if (withBetween)
      out << "\nbetween_ms " << double(Between) / perFrame;
  }
};
