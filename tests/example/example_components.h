#pragma once

namespace example {

/// Registers the worked example's classes (once per process).
void register_example_components();

}  // namespace example
