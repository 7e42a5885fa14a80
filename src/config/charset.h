// The character set of the text files written from the program's screens:
// Alt-F7 and report exports, report files and forms written to disk. They
// hold the stored code page 437 bytes unless VORA.CNF holds CHARSET=UTF-8.
// Print jobs always go in the printer's code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace vora {

struct Settings;

// The CHARSET setting's value that asks for UTF-8.
inline constexpr std::string_view Utf8Charset = "UTF-8";

// The character set of a text file written to `target`: code page 437 for a
// printer or serial device name.
platform::Charset TextFileCharset(const Settings& s, std::string_view target);

// Code page 437 text as it is written to `target`.
std::string ForTextFile(const Settings& s, std::string_view target, std::string_view cp437);

}  // namespace vora
