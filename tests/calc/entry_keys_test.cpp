// The calculation and date keys on the data entry screen, keys in and cells out.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "support/at_wait.h"

namespace vora {
namespace {

using testing::FieldSpec;

// PRICE$ row 3, QTY row 4, TOTAL$ (calculated) row 5, START (date) row 6,
// ROOT (calculated) row 7; data from column 10.
const std::vector<FieldSpec> Fields = {{"PRICE$", 10, 3, 4, "Price"},
                                       {"QTY", 4, 4, 7, "Quantity"},
                                       {"TOTAL$", 10, 5, 4, "Total"},
                                       {"START", 10, 6, 5, "Start date"},
                                       {"ROOT", 6, 7, 6, "Root"}};

struct EntryKeysTest : testing::DatafileTest {
    // Leaving a changed record without saving it, and an unchanged one.
    inline static const std::string Changed = "{Esc}n{Enter}{Enter}";
    inline static const std::string Unchanged = "{Esc}{Enter}";
    static constexpr const char* DefaultCal = "TOTAL$\r\n[PRICE$]*[QTY]\r\nEOB\r\nSTART\r\nDATE\r\nEOB\r\n";
    // Runs `checks` on the data entry screen once it has read `script`, then
    // leaves it with `closing`, the keys a user would press from there.
    void Run(const std::string& script, const std::function<void()>& checks, const std::string& cal = DefaultCal,
             const std::string& closing = Changed) {
        Make(Fields, nullptr, script);
        testing::WriteBytes("T.CAL", cal);
        testing::WriteBytes("T.QBX", "");
        testing::AtScriptEnd entry(*Console, closing, checks);
        EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    }
    std::string Value(int row) const { return TextAt(*P, row, 10, 10); }
    std::string Status() const { return TextAt(*P, 24, 6, 13); }  // after the list mark
    std::string Row(int row) const { return TextAt(*P, row, 1, 80); }
};

TEST_F(EntryKeysTest, MoneyIsReformattedOnLeavingAndF2Calculates) {
    Run("$1,234.5{Enter}2{Enter}", [&] {
        EXPECT_EQ(Value(3), "   1234.50");
        EXPECT_EQ(Value(5), "          ");  // Autocalc is off
        EXPECT_EQ(Status(), "Calculate on ");
    });
    Run("$1,234.5{Enter}2{Enter}{F2}", [&] { EXPECT_EQ(Value(5), "   2469.00"); });
    Run("1{Enter}2{Enter}{A-F2}", [&] { EXPECT_EQ(Value(5), "      2.00"); });
}

TEST_F(EntryKeysTest, AutocalcCalculatesOnEnteringAndTypingSuspendsIt) {
    Run("{S-F2}3{Enter}4{Enter}", [&] { EXPECT_EQ(Value(5), "     12.00"); });
    // Typed over with Autocalc off: the typed value stays until F2.
    Run("3{Enter}4{Enter}99{Enter}{Up}", [&] {
        EXPECT_EQ(Value(5), "     99.00");
        EXPECT_EQ(Status(), "Calculate off");
    });
    Run("3{Enter}4{Enter}99{Enter}{Up}{F2}", [&] { EXPECT_EQ(Value(5), "     12.00"); });
}

// AUTOCALC=ON in the configuration: the datafile opens with Autocalc on.
TEST_F(EntryKeysTest, AutocalcSettingOpensTheDatafileWithAutocalcOn) {
    for (const bool on : {false, true}) {
        Make(Fields, nullptr, "3{Enter}4{Enter}");
        testing::WriteBytes("T.CAL", "TOTAL$\r\n[PRICE$]*[QTY]\r\nEOB\r\n");
        testing::WriteBytes("T.QBX", "");
        P->Settings.AutocalcAtOpen = on;
        P->Calc.Autocalc = !on;  // what a datafile open before left
        testing::AtScriptEnd entry(*Console, "{Esc}n{Enter}{Enter}", [&] {
            EXPECT_EQ(P->Calc.Autocalc, on);
            EXPECT_EQ(Value(5), on ? "     12.00" : "          ") << on;
        });
        EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    }
}

TEST_F(EntryKeysTest, DatesAreNormalisedAndReformatted) {
    Run("{Enter}{Enter}{Enter}1/5/90{Enter}", [&] { EXPECT_EQ(Value(6), "01/05/1990"); });
    Run("{Enter}{Enter}{Enter}12/31/1990{S-F8}", [&] {
        EXPECT_EQ(Value(6), "1990/12/31");
        EXPECT_EQ(P->Screen.Frame.CursorCol, 20);  // after the value
    });
    Run("{Enter}{Enter}{Enter}12/31/1990{S-F8}{S-F8}{S-F8}", [&] { EXPECT_EQ(Value(6), "12/31/1990"); });
    Run(
        "{Enter}{Enter}{Enter}", [&] { EXPECT_EQ(Status(), "   MM/DD/YYYY"); }, DefaultCal, Unchanged);
    Run(
        "{Enter}{Enter}{Enter}{Enter}", [&] { EXPECT_EQ(Value(6), "          "); }, DefaultCal,
        Unchanged);  // a blank date stays blank
}

TEST_F(EntryKeysTest, CalculatorShowsResultsUntilAnEmptyAnswer) {
    Run(
        "{C-F2}2+3*4{Enter}", [&] { EXPECT_NE(Row(11).find("2+3*4 = 14"), std::string::npos) << Row(11); }, DefaultCal,
        "{Esc}{Esc}" + Unchanged);
    // The prompt comes back preset with the previous calculation.
    Run(
        "{C-F2}2+3*4{Enter}x",
        [&] {
            EXPECT_NE(Row(11).find("2+3*4"), std::string::npos) << Row(11);
            EXPECT_NE(Row(10).find("Enter calculation:"), std::string::npos) << Row(10);
        },
        DefaultCal, "{Esc}" + Unchanged);
    Run(
        "{C-F2}2+3*4{Enter}x{Esc}", [&] { EXPECT_EQ(Row(11).find("2+3*4"), std::string::npos) << Row(11); }, DefaultCal,
        Unchanged);
    // From the Calculate menu too (its last item), which stays open after.
    Run(
        "{F10}{Right}{Right}{Enter}{Up}{Enter}1/4{Enter}",
        [&] { EXPECT_NE(Row(11).find("1/4 = .25"), std::string::npos) << Row(11); }, DefaultCal,
        "{Esc}{Esc}{Esc}{Esc}" + Unchanged);
    Run(
        "{C-F2}-8^.5{Enter}",
        [&] { EXPECT_NE(Row(11).find("negative number raised to a fractional power"), std::string::npos) << Row(11); },
        DefaultCal, "{Esc}{Esc}" + Unchanged);
}

TEST_F(EntryKeysTest, BlankOperandsReadAsZero) {
    struct Case {
        const char* Cal;
        const char* Root;  // ROOT after Alt-F2 on the new, blank record
    } cases[] = {
        {"VARIABLES:\r\nK!=2\r\nEOB\r\nROOT\r\n[QTY]*[K!]\r\nEOB\r\n", " 0    "},
        {"START\r\nDATE\r\nEOB\r\nROOT\r\n[START]+0\r\nEOB\r\n", " 0    "},
        {"ROOT\r\n-([QTY]+3)\r\nEOB\r\n", "-3    "},
        {"ROOT\r\n[PRICE$]-[QTY]\r\nEOB\r\n", " 0    "},
    };
    for (const Case& c : cases) {
        Run(
            "{A-F2}", [&] { EXPECT_EQ(TextAt(*P, 7, 10, 6), c.Root) << c.Cal; }, c.Cal);
    }
    Run(
        "{C-F2}-(2+3){Enter}", [&] { EXPECT_NE(Row(11).find("-(2+3) = -5"), std::string::npos) << Row(11); },
        DefaultCal, "{Esc}{Esc}" + Unchanged);
}

TEST_F(EntryKeysTest, AnImpossibleCalculationIsReportedAndEditingGoesOn) {
    const std::string cal = "ROOT\r\n[QTY]^.5\r\nEOB\r\n";
    Run(
        "{Enter}-8{A-F2}", [&] { EXPECT_NE(Row(11).find("Calculation error"), std::string::npos) << Row(11); }, cal,
        "{Esc}" + Changed);
    Run(
        "{Enter}-8{A-F2}x{Home}5",
        [&] {                                   // after the report, editing goes on
            EXPECT_EQ(Value(3), "5     0.00");  // typed over the money value left behind
            EXPECT_EQ(TextAt(*P, 7, 10, 6), "      ");
        },
        cal);
    Run(
        "{Enter}4{A-F2}", [&] { EXPECT_EQ(TextAt(*P, 7, 10, 6), " 2    "); }, cal);
}

}  // namespace
}  // namespace vora
