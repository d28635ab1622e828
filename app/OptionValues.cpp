/*
 * Turns option text into bounded values, or nullopt for anything not wholly understood. wholeText
 * does the parsing for the numeric readers, which add their own ranges; ReadClientSize splits its
 * text and sends each half through ReadWholeNumber.
 */
#include "app/OptionValues.h"

#include <charconv>
#include <cmath>

namespace {

// from_chars takes a leading '-' but no '+' and no blanks; the whole text
// must be the number.
template <typename Number> std::optional<Number> wholeText(std::string_view text)
{
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "12px" stops at 'p', short of end, and a number too large for the type sets error; both give
  // nullopt.
  if (text.empty() || error != std::errc() || stop != end)
    return std::nullopt;
  return value;
}

bool onlyDigits(std::string_view text)
{
  if (text.empty())
    return false;
  for (const char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

} // namespace

std::optional<ClientSize> ReadClientSize(std::string_view text)
{
  // The split is at the first x: "800x600x2" leaves "600x2" as the height, which onlyDigits
  // refuses.
  const std::size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos)
    return std::nullopt;
  const std::string_view widthText = text.substr(0, cross);
  const std::string_view heightText = text.substr(cross + 1);
  if (!onlyDigits(widthText) || !onlyDigits(heightText))
    return std::nullopt;
  const auto width = ReadWholeNumber(widthText, 1, kLargestClientSide);
  const auto height = ReadWholeNumber(heightText, 1, kLargestClientSide);
  if (!width || !height)
    return std::nullopt;
  return ClientSize{int(*width), int(*height)};
}

std::optional<long long> ReadWholeNumber(std::string_view text, long long least, long long most)
{
  const auto value = wholeText<long long>(text);
  if (!value || *value < least || *value > most)
    return std::nullopt;
  return value;
}

std::optional<double> ReadSeconds(std::string_view text)
{
  // from_chars reads "inf" and "nan" too, and hexadecimal only when asked.
  const auto value = wholeText<double>(text);
  // A NaN compares false with both bounds, so only isfinite keeps it out.
  if (!value || !std::isfinite(*value) || *value <= 0 || *value > kLongestRunSeconds)
    return std::nullopt;
  return value;
}

std::optional<double> ReadClockTime(std::string_view text)
{
  const auto value = wholeText<double>(text);
  // -0 is not below 0, so it passes here.
  if (!value || !std::isfinite(*value) || *value < 0 || *value > kLongestRunSeconds)
    return std::nullopt;
  return *value + 0.0; // -0 becomes 0
}
