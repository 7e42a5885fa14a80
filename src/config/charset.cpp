/*
 * Chooses a text file's character set from its target and the CHARSET setting, which must equal
 * "UTF-8" exactly, and converts code page 437 text to it.
 */
#include "config/charset.h"

#include "platform/printer_device.h"
#include "program/settings.h"

namespace vora {

platform::Charset TextFileCharset(const Settings& s, std::string_view target) {
    if (s.Charset != Utf8Charset || platform::IsPrintDeviceName(target)) return platform::Charset::Cp437;
    return platform::Charset::Utf8;
}

std::string ForTextFile(const Settings& s, std::string_view target, std::string_view cp437) {
    return platform::TextInCharset(cp437, TextFileCharset(s, target));
}

}  // namespace vora
