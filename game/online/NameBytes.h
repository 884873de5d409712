#pragma once
// Which Windows-1251 bytes a player's name may hold. The name entry types only these, and
// the score server takes no name with another: a name on the table must look like itself.
#include <algorithm>
#include <cstdint>
#include <string_view>

// Printable bytes that show as what they are. Left out: the control bytes (DEL too), the
// soft hyphen and the no-break space (they show as nothing, or as a plain space), and
// 0x98, which the code page leaves undefined.
constexpr bool NameByteTaken(uint8_t c) {
  return c >= 32 && c != 0x7F && c != 0x98 && c != 0xA0 && c != 0xAD;
}

// At most limit bytes, each one taken, and at least one of them not a space: a name of
// nothing but spaces shows as no name at all.
constexpr bool NameShowsAsItself(std::string_view name, size_t limit) {
  return name.size() <= limit && std::all_of(name.begin(), name.end(), [](char c) { return NameByteTaken(uint8_t(c)); }) &&
         name.find_first_not_of(' ') != std::string_view::npos;
}
