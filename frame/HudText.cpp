// Heads-up text formatting.
#include "frame/HudText.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kSignificantDigits = 15;
// Fixed-point range of the general format. The test is made on the value
// itself, before rounding: a value just below 1e15 whose 15-digit rounding
// reaches 1e15 is still written fixed ("1000000000000000"), and a value just
// below 1e-4 that rounds up to 1e-4 is still written scientific ("1E-4").
// No 32-bit float comes close enough to either bound for that to show in the
// heads-up text; the rule only keeps the format consistent for doubles.
constexpr double kFixedLow = 1e-4;  // the double nearest 1e-4 lies above it,
                                    // so ">=" equals the exact comparison
constexpr double kFixedHigh = 1e15; // exact in double

std::string decimalText(std::int32_t number)
{
  std::array<char, 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return std::string(buffer.data(), result.ptr);
}

struct Decimal15 {
  std::string digits; // 1 to 15 digits, no trailing zeros, first one non-zero
  int exponent = 0;   // value = d.ddd x 10^exponent
};

// std::to_chars rounds the exact binary value to nearest, ties to even, and
// never looks at the locale.
Decimal15 roundTo15(double magnitude)
{
  std::array<char, 40> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  // Cannot fail: the buffer holds the longest text ("d." 14 digits "e-308").
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t ePos = text.find('e');

  Decimal15 decimal;
  decimal.digits.push_back(text[0]);
  for (std::size_t i = 2; i < ePos; ++i) {
    decimal.digits.push_back(text[i]);
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') {
    decimal.digits.pop_back();
  }
  std::size_t expPos = ePos + 1;
  if (text[expPos] == '+') {
    ++expPos;
  }
  std::from_chars(text.data() + expPos, text.data() + text.size(), decimal.exponent);
  return decimal;
}

std::string fixedText(const Decimal15& decimal, char separator)
{
  const std::string& digits = decimal.digits;
  if (decimal.exponent < 0) {
    return std::string("0") + separator +
           std::string(static_cast<std::size_t>(-decimal.exponent - 1), '0') + digits;
  }
  const auto integerDigits = static_cast<std::size_t>(decimal.exponent) + 1;
  if (digits.size() <= integerDigits) {
    return digits + std::string(integerDigits - digits.size(), '0');
  }
  return digits.substr(0, integerDigits) + separator + digits.substr(integerDigits);
}

std::string scientificText(const Decimal15& decimal, char separator)
{
  std::string text(1, decimal.digits[0]);
  if (decimal.digits.size() > 1) {
    text += separator;
    text.append(decimal.digits, 1);
  }
  text += 'E';
  if (decimal.exponent < 0) {
    text += '-';
  }
  text += decimalText(std::abs(decimal.exponent));
  return text;
}

} // namespace

std::string FormatFPS(std::int64_t fps)
{
  // Modular since C++20: the low 32 bits read as two's complement.
  return decimalText(static_cast<std::int32_t>(static_cast<std::uint32_t>(fps)));
}

std::string formatGeneral15(double value, char separator)
{
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-INF" : "INF";
  }
  if (value == 0) {
    return "0"; // negative zero too: a sign before "0" tells the user nothing
  }
  const double magnitude = std::fabs(value);
  const Decimal15 decimal = roundTo15(magnitude);
  const bool fixed = magnitude >= kFixedLow && magnitude < kFixedHigh;
  std::string text = value < 0 ? "-" : "";
  text += fixed ? fixedText(decimal, separator) : scientificText(decimal, separator);
  return text;
}

std::string FormatSkyScale(float value, char separator)
{
  return formatGeneral15(static_cast<double>(value), separator);
}

std::array<std::string, 5> HudLines(std::int64_t fps, float SkyScale1, float SkyScale2,
                                    char separator)
{
  return {
      "FPS : " + FormatFPS(fps),
      "Press \"+\" to toggle through models",
      "Press \"1\", \"2\", \"3\", \"4\" to change the clouds apearence",
      "Skyscale1: " + FormatSkyScale(SkyScale1, separator),
      "Skyscale2: " + FormatSkyScale(SkyScale2, separator),
  };
}

char UserDecimalSeparator()
{
  const std::lconv* conventions = std::localeconv();
  const char* point = conventions != nullptr ? conventions->decimal_point : nullptr;
  // A separator of more than one byte cannot be shown by the 8-bit font.
  return point != nullptr && point[0] != '\0' && point[1] == '\0' ? point[0] : '.';
}
