#pragma once
// Pixels per inch, per monitor. The program's manifest declares it aware of
// each monitor's own scale (per-monitor v2), so the window is laid out in
// device pixels at its monitor's scale and follows it from monitor to
// monitor. The calls that say so at run time are the fallbacks for where
// the manifest's word is not taken, newest first; each is looked up in the
// system's DLLs, so the program starts where it is missing.
#include <windows.h>

constexpr UINT kDesignDpi = 96; // the form's sizes are pixels at 96 per inch

// Declares the process aware of each monitor's scale as far as the system
// lets it: per-monitor v2, per-monitor, then the system's one scale.
void BecomeDpiAware();

// The scale of a monitor, of a window's monitor, and of the system.
UINT DpiOfMonitor(HMONITOR monitor);
UINT DpiOfWindow(HWND window);

// The outer rectangle of a window with this style whose client is rect, at
// this scale.
RECT OuterRect(RECT client, DWORD style, DWORD extendedStyle, UINT dpi);
