// Decimal conversions of doubles that need neither std::to_chars/std::from_chars for
// floating point (missing from some C++ runtimes, the WebAssembly one among them) nor
// the C locale's decimal point. RealToText and TextToNumber use them where the runtime
// lacks the floating-point <charconv>; the unit tests run them everywhere.
#pragma once

#include <string>
#include <string_view>

namespace yaoheng::calc::portable {

// "%.13g" with '.' as the decimal point, whatever locale is in force.
std::string FormatG13(double value);

// The decimal number at the start of the text as strtod reads it in the C locale
// (leading white space, a sign, digits with one '.', an exponent, inf, nan; no
// hexadecimal form); 0 when there is none.
double ParseLeadingNumber(std::string_view text);

}  // namespace yaoheng::calc::portable
