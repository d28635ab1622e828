#pragma once
// Texts of the heads-up lines. Pure: no toolkit, no GL, and no dependence on
// the process locale; the decimal separator is passed in.
#include <array>
#include <cstdint>
#include <string>

// The frame rate as a signed 32-bit integer (the low 32 bits of the count),
// in plain decimal.
std::string FormatFPS(std::int64_t fps);

// A cloud-scale setting: the float widened exactly to double, written with
// 15 significant digits in the general format (see formatGeneral15).
std::string FormatSkyScale(float value, char separator = '.');

// The general format with 15 significant digits: trailing zeros and a bare
// separator dropped, fixed-point for 1e-4 <= |value| < 1e15, otherwise
// "d.dddE-n" / "d.dddEn". Zero (either sign) is "0"; infinities are "INF" and
// "-INF", any NaN is "NAN".
std::string formatGeneral15(double value, char separator = '.');

// The five lines, top to bottom: frame rate, two help lines, the two scales.
std::array<std::string, 5> HudLines(std::int64_t fps, float SkyScale1, float SkyScale2,
                                    char separator = '.');

// The decimal separator of the user's locale (the process's LC_NUMERIC,
// which the toolkit sets from the environment at start).
char UserDecimalSeparator();
