#include "frame/HudText.h"

#include "tests/fixtures/CommaLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

// What the keys do to a setting: step in double, store back to float.
float stepped(float start, double step, int presses)
{
  float value = start;
  for (int i = 0; i < presses; ++i) {
    value = static_cast<float>(static_cast<double>(value) + step);
  }
  return value;
}

struct FloatCase {
  const char* name;
  float value;
  const char* text;
};

// Expected texts are the exact binary values rounded by hand to 15
// significant digits; the exact expansion is given where it is not obvious.
std::vector<FloatCase> floatCases()
{
  const float denormal = std::numeric_limits<float>::denorm_min();
  return {
      // 2.099999904632568359375
      {"start SkyScale1", 2.1f, "2.09999990463257"},
      // -2.96000003814697265625
      {"start SkyScale2", -2.96f, "-2.96000003814697"},
      // -2.860000133514404296875: the 15th digit is a dropped trailing zero
      {"one press of 4", stepped(-2.96f, 0.1, 1), "-2.8600001335144"},
      // -4.30643552817855379544...E-7
      {"21 presses of 1", stepped(2.1f, -0.1, 21), "-4.30643552817855E-7"},
      {"zero", 0.0f, "0"},
      {"negative zero", -0.0f, "0"},
      {"integer drops the separator", 1.0f, "1"},
      {"integer keeps inner zeros", 100.0f, "100"},
      {"short fraction", 1024.5f, "1024.5"},
      {"negative fraction", -0.25f, "-0.25"},
      {"fixed with leading zeros", 0.0009765625f, "0.0009765625"},
      // 1e-4f is 13743895 * 2^-37 = 0.0000999999974737875163...
      {"just below 1e-4", 1e-4f, "9.99999974737875E-5"},
      {"just below -1e-4", -1e-4f, "-9.99999974737875E-5"},
      // 13743896 * 2^-37 = 0.0001000000047497451305...
      {"just above 1e-4", std::nextafter(1e-4f, 1.0f), "0.000100000004749745"},
      // 1e15f is 999999986991104, exactly 15 digits
      {"just below 1e15", 1e15f, "999999986991104"},
      // the next float, 1000000054099968
      {"just above 1e15", std::nextafter(1e15f, 2e15f), "1.00000005409997E15"},
      {"just above -1e15", -std::nextafter(1e15f, 2e15f), "-1.00000005409997E15"},
      // 2^-20 = 9.5367431640625E-7 needs only 14 digits
      {"scientific drops trailing zeros", 0x1p-20f, "9.5367431640625E-7"},
      // 2^-22 = 2.384185791015625E-7 and 3 * 2^-22 = 7.152557373046875E-7 sit
      // exactly halfway at the 15th digit: ties go to the even digit
      {"tie rounds down to even", 0x1p-22f, "2.38418579101562E-7"},
      {"tie rounds up to even", 0x3p-22f, "7.15255737304688E-7"},
      // 100000002004087734272
      {"1e20f", 1e20f, "1.00000002004088E20"},
      // 340282346638528859811704183484516925440
      {"FLT_MAX", FLT_MAX, "3.40282346638529E38"},
      // 2^-126 = 1.17549435082228750796...E-38
      {"FLT_MIN", FLT_MIN, "1.17549435082229E-38"},
      // 2^-149 = 1.40129846432481707092...E-45
      {"smallest denormal", denormal, "1.40129846432482E-45"},
      {"infinity", std::numeric_limits<float>::infinity(), "INF"},
      {"negative infinity", -std::numeric_limits<float>::infinity(), "-INF"},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), "NAN"},
      {"negative NaN", -std::numeric_limits<float>::quiet_NaN(), "NAN"},
  };
}

void expectFloatTexts()
{
  for (const FloatCase& row : floatCases()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatSkyScale(row.value), row.text);
  }
}

TEST(FormatSkyScale, WritesFifteenSignificantDigits)
{
  expectFloatTexts();
}

// Doubles reach the bounds that no float gets near: the fixed-point range is
// decided on the value, not on its rounded digits.
TEST(FormatGeneral15, DecidesTheRangeOnTheValueBeforeRounding)
{
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"1e15 itself", 1e15, "1E15"},
      {"below 1e15, rounds up to it", std::nextafter(1e15, 0.0), "1000000000000000"},
      {"1e-4 itself", 1e-4, "0.0001"},
      {"below 1e-4, rounds up to it", std::nextafter(1e-4, 0.0), "1E-4"},
      {"negative below 1e-4", -std::nextafter(1e-4, 0.0), "-1E-4"},
      {"single digit, positive exponent", 1e20, "1E20"},
      {"largest double", DBL_MAX, "1.79769313486232E308"},
      {"smallest double", std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatGeneral15(row.value), row.text);
  }
}

using fixtures::LocaleGuard;

TEST(FormatSkyScale, WritesTheSeparatorOfTheUserLocale)
{
  LocaleGuard guard;
  bool commaLocale = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    try {
      std::locale::global(std::locale(name)); // sets the C locale too
    } catch (const std::runtime_error&) {
      continue;
    }
    commaLocale = std::string(std::localeconv()->decimal_point) == ",";
    if (commaLocale) {
      break;
    }
  }
  if (!commaLocale) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  ASSERT_EQ(UserDecimalSeparator(), ',');
  const auto lines = HudLines(1234567, 2.1f, stepped(2.1f, -0.1, 21), UserDecimalSeparator());
  EXPECT_EQ(lines[0], "FPS : 1234567"); // no digit grouping
  EXPECT_EQ(lines[3], "Skyscale1: 2,09999990463257");
  EXPECT_EQ(lines[4], "Skyscale2: -4,30643552817855E-7");
  EXPECT_EQ(FormatSkyScale(1e20f, ','), "1,00000002004088E20");
  // The formatting itself never reads the locale: with the default
  // separator the texts stay as they are in any locale.
  expectFloatTexts();
}

TEST(UserDecimalSeparator, IsTheDotInTheCLocale)
{
  LocaleGuard guard;
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(UserDecimalSeparator(), '.');
}

TEST(FormatFPS, WritesTheLow32BitsAsSignedDecimal)
{
  struct Case {
    const char* name;
    std::int64_t fps;
    const char* text;
  };
  const Case cases[] = {
      {"no slot closed yet", 0, "0"},
      {"ordinary rate", 63, "63"},
      {"no grouping", 1234567, "1234567"},
      {"negative", -5, "-5"},
      {"largest 32-bit", 2147483647, "2147483647"},
      {"2^31 wraps to the most negative", 2147483648LL, "-2147483648"},
      {"2^32 + 7 keeps the low bits", 4294967303LL, "7"},
      {"2^32 - 1 is -1", 4294967295LL, "-1"},
      {"negative above 32 bits", -4294967296LL - 12, "-12"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatFPS(row.fps), row.text);
  }
}

TEST(HudLines, BuildsTheFiveLinesInOrder)
{
  const auto lines = HudLines(63, 2.1f, stepped(-2.96f, 0.1, 1));
  EXPECT_EQ(lines[0], "FPS : 63");
  EXPECT_EQ(lines[1], "Press \"+\" to toggle through models");
  EXPECT_EQ(lines[2], "Press \"1\", \"2\", \"3\", \"4\" to change the clouds apearence");
  EXPECT_EQ(lines[3], "Skyscale1: 2.09999990463257");
  EXPECT_EQ(lines[4], "Skyscale2: -2.8600001335144");
}

TEST(HudLines, KeepsTheTwoScalesApart)
{
  const auto lines = HudLines(0, stepped(2.1f, -0.1, 21), -2.96f);
  EXPECT_EQ(lines[0], "FPS : 0");
  EXPECT_EQ(lines[3], "Skyscale1: -4.30643552817855E-7");
  EXPECT_EQ(lines[4], "Skyscale2: -2.96000003814697");
}

} // namespace
