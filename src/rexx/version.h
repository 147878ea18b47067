#pragma once

namespace kelpanto::rexx {

// The one place the version is written; every other form is parsed from it.
inline constexpr const char kVersionText[] = "1.3";

}  // namespace kelpanto::rexx
