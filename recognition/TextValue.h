// Reading the values of template texts. Numbers are read as the C library's atoi and
// atof read them in the "C" locale (leading blanks, an optional sign, digits; the
// first other character ends the number; no digits give 0), with out-of-range
// integers held at the int limits. Fixed-size text fields keep their byte limits: a
// longer text is cut at the last whole UTF-8 character that fits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

int textToInt(std::string_view text);
double textToDouble(std::string_view text);
std::string cutToBytes(std::string_view text, std::size_t maxBytes);
