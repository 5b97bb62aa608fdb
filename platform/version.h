// The program's version: on the main and about panels, and in the main
// window's title.
#pragma once

inline constexpr const char *VERSION_TEXT = "2.0";
