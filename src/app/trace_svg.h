#pragma once
// Drawing a recorded run as an SVG floor plan. World x runs to the right and
// world z up the page, in world units (the viewBox is the house itself), so
// a point of the drawing reads back as the place in the house.

#include <iosfwd>
#include <string>
#include <string_view>

namespace app {

struct TraceRecording;

/// `text` with & < > " ' written as XML entities, and what XML cannot hold
/// (control characters other than tab and line breaks, bytes that are not
/// UTF-8) as '?'.
std::string xml_escape(std::string_view text);

struct TraceHeading {
  std::string scenario;  // the scenario's name, shown in the title
  bool passed = true;    // every expectation of the scenario was met
};

void write_trace_svg(const TraceRecording& recording, const TraceHeading& heading, std::ostream& out);

}  // namespace app
