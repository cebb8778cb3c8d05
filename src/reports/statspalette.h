#pragma once

#include <QRgb>

namespace parlowen::statspalette {

// The Okabe-Ito colours: told apart by readers with every common colour vision deficiency, in print and on
// screen. Charts on the screen and in the spreadsheet take their series colours in this order.
inline constexpr QRgb orange = 0xE69F00;
inline constexpr QRgb skyBlue = 0x56B4E9;
inline constexpr QRgb bluishGreen = 0x009E73;
inline constexpr QRgb blue = 0x0072B2;
inline constexpr QRgb vermillion = 0xD55E00;
inline constexpr QRgb reddishPurple = 0xCC79A7;

} // namespace parlowen::statspalette
