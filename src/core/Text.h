// SPDX-License-Identifier: GPL-3.0-or-later
// Text of the archive: bytes in the Windows-1252 code page, one byte a
// character, in files and in memory alike.
#pragma once

#include <string>
#include <string_view>

namespace marevo {

// Lower-cases one Windows-1252 character: A-Z, the accented capitals
// 0xC0-0xDE except the multiplication sign 0xD7, and S/OE/Z with caron and
// Y with diaeresis (0x8A, 0x8C, 0x8E, 0x9F). Every other byte is kept.
char LowerChar(char c);

// Lower-cases a whole text by the rule above.
std::string LowerCase(std::string_view text);
void LowerInPlace(std::string& text);

// Case-insensitive equality and containment by the same rule.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool ContainsNoCase(std::string_view text, std::string_view part);

// Converts between Windows-1252 bytes and UTF-8 at the edge of the program
// (widgets, terminal). A character outside the code page becomes '?'.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);
// The characters of a UTF-8 text that Windows-1252 lacks (and would store as
// '?'), in their order, separated by blanks; a byte that is no UTF-8 shows as
// U+FFFD. "" when every character can be stored.
std::string CharactersOutsideCp1252(std::string_view utf8);

// Leading decimal number of a text as the settings file holds numbers:
// optional blanks, sign, digits, fraction and exponent. No number gives 0.
double LeadingNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour, and says
// whether the result fits in a signed 32-bit integer.
bool RoundToInt32(double value, int* result);

}  // namespace marevo
