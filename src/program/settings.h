// Program-wide settings: they live for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datafile/datafile_context.h"
#include "dates/date_context.h"
#include "ui/screen_context.h"

namespace vora {

// The six print styles, entries 1 to 6 (0 unused): the built-in table until
// a PrinterDef replaces it, and whether each style is switched on.
struct PrintStyles {
    std::array<std::string, 7> Name{"", "Align", "Normal", "Condensed", "Elite", "Italics", "Underline"};
    std::array<std::string, 7> Code{"", "27/64/", "27/80/", "27/15/", "27/77/", "27/52/", "27/45/1/"};
    std::array<bool, 7> On{};
};

// The display type and the attributes (ScreenSettings), the open datafile's
// name (DatafileSettings) and the date format (DateSettings) are the parts
// the lower layers read; they are declared with those layers' contexts.
struct Settings : ScreenSettings, DatafileSettings, DateSettings {
    std::string ProgramDir;  // directories end in the separator
    std::string StartDir;
    std::string DataDir;
    std::string FormsDir;
    std::string ActionDir;
    std::string SaveDir;

    // Colour numbers: 1/2 screen text, 4/5 highlight, 6/7 data text.
    std::array<int, 11> Palette{0, 14, 1, 0, 15, 4, 0, 7, 0, 0, 0};
    // The pairs as the settings menu shows them and the configuration file
    // stores them, such as "YELLOW/BLUE"; rebuilt from the palette.
    std::string TextColours;
    std::string HighlightColours;
    std::string DataColours;

    std::string ConfigFileName;   // empty: ProgramDir + "VORA.CNF"
    std::string PrintDef;         // printer definition file name
    std::string ComPort = "COM1:1200,N,8,1,DS,RS,CS,CD";
    std::string DialPrefix = "ATDP";
    std::string PhoneField = "TELEPHONE:";
    std::string FieldSeparator = " ";
    std::string Printer = "LPT1:";
    std::string PrinterSetup;
    std::string EndPrint;
    PrintStyles Styles;
    bool AutocalcAtOpen = false;  // AUTOCALC=ON: every datafile opens with Autocalc on
    std::string Charset;  // CHARSET: "UTF-8" for text files in UTF-8, else the stored bytes

    std::string PendingDatafile;

    std::string Blanks79 = std::string(79, ' ');
};

}  // namespace vora
