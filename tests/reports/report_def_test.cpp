/*
 * Runs the report-definition commands on a freshly opened test datafile and checks what they leave
 * in the program state and on screen. OpenWith starts the program with its field specs and
 * scripted keys; a command then runs on P and takes its keys from that script. The checks read the
 * column and total lists, the chosen and active sort, LayoutChanged, and row 24, where the status
 * line stands. Setup files are checked both through the save and load commands and directly as
 * text through ParseReportSetup and ReportSetupText.
 */
#include "reports/report_def.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "datafile/datafile_fixture.h"
#include "record_view/list_indicator.h"
#include "reports/report_setup_file.h"
#include "search/query.h"
#include "support/at_wait.h"

namespace vora {

// Stands in vora and not in the unnamed namespace below, so that the comparison templates of gtest
// find it by argument-dependent lookup; the same holds for the output operator.
bool operator==(const SortSetting& a, const SortSetting& b) { return a.Field == b.Field && a.Ascending == b.Ascending; }
// Gives failed checks readable values: {2, false} prints as "2 descending", and a report without a
// sort field prints field 0.
std::ostream& operator<<(std::ostream& o, const SortSetting& s) {
    return o << s.Field << (s.Ascending ? " ascending" : " descending");
}

namespace {

using testing::FieldSpec;

// NAME: and AMOUNT: are default columns, AMOUNT: is totalled.
const std::vector<FieldSpec> Marked = {
    {"@NAME:", 20, 3, 5, "Name"}, {"CITY:", 4, 4, 5, "City"}, {"@#AMOUNT:", 5, 5, 5, "Amount"}};
// No list marks: every field is a default column.
const std::vector<FieldSpec> Plain = {
    {"NAME:", 20, 3, 5, "Name"}, {"CITY:", 4, 4, 5, "City"}, {"AMOUNT:", 5, 5, 5, "Amount"}};

// Four characters long, like "List" and the four blanks of an unlisted field, so Indicator() can
// read the same four columns whatever the state.
const std::string Up = "Lst\x18", Down = "Lst\x19";

struct ReportDefTest : testing::DatafileTest {
    // The script has to be given here, before the command that will read it. The cursor goes to
    // field 1; a test that needs another field sets CurrentField afterwards.
    void OpenWith(const std::vector<FieldSpec>& fields, const std::string& script = "") {
        Open("", script, fields);
        P->Entry.CurrentField = 1;
    }
    // Runs a command; with `checks`, they run while it waits for key `wait`.
    template <typename F>
    void Keys(F command, int wait = 0, const std::function<void()>& checks = nullptr) {
        // Declared outside the if so that the watcher lives until command(*P) has returned.
        // Without checks it stays empty and nothing is watched.
        std::optional<testing::AtWait> shown;
        if (checks) shown.emplace(*Console, wait, checks);
        command(*P);
    }
    std::string Indicator() const { return TextAt(*P, 24, 1, 4); }
    // Wide enough for the indicator and the tags after it, as in "    /Total/Text/Numeric ", which
    // is 24 characters with its last blank.
    std::string Status() const { return TextAt(*P, 24, 1, 24); }
    // Searches row by row, so a text that wraps from one row to the next is not found.
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
    // F6 on `field`, `times` in a row.
    void F6(int field, int times) {
        // The cursor is placed once, before the presses, because the cycle depends on staying on
        // the field: a field taken out keeps its place only until the status line is drawn
        // elsewhere.
        P->Entry.CurrentField = field;
        for (int i = 0; i < times; ++i) SetListSortKey(*P);
    }
    // Chosen is the sort last asked for, Active the one made current; they can differ until the
    // status line is drawn on the chosen field.
    SortSetting Chosen() const { return P->Report.ChosenSort; }
    SortSetting Active() const { return P->Report.ActiveSort; }
};

TEST_F(ReportDefTest, F6CyclesListedSortedAndOut) {
    // A field taken out leaves its number less 251 in the list: field 2 becomes 2 - 251 = -249,
    // which is no field number but still tells whose place it is. A listed field goes through
    // ascending, descending, out and back in; an unlisted one is listed first and so needs one
    // press more for each step.
    const struct {
        const char* What;
        bool EmptyFirst;  // Alt-F6 before: nothing listed
        int Presses;
        std::vector<int> List;
        SortSetting Sort;
        std::string Indicator;
    } cases[] = {
        {"listed becomes the ascending sort", false, 1, {1, 2, 3}, {2, true}, Up},
        {"then descending", false, 2, {1, 2, 3}, {2, false}, Down},
        {"then out, its place kept", false, 3, {1, 2 - 251, 3}, {0, true}, "    "},
        {"then back in its place", false, 4, {1, 2, 3}, {0, true}, "List"},
        {"the cycle starts again", false, 5, {1, 2, 3}, {2, true}, Up},
        {"not listed becomes listed", true, 1, {2}, {0, true}, "List"},
        {"four presses: not listed again", true, 4, {2 - 251}, {0, true}, "    "},
        {"a fifth puts it back", true, 5, {2}, {0, true}, "List"},
    };
    for (const auto& c : cases) {
        OpenWith(Plain);
        if (c.EmptyFirst) ClearListTotalKey(*P);
        // Alt-F6 sets the flag itself, so it is reset after that step; otherwise the last check
        // would pass without F6 having done anything.
        P->Report.LayoutChanged = false;
        F6(2, c.Presses);
        EXPECT_EQ(P->Fields.ReportList, c.List) << c.What;
        EXPECT_EQ(Chosen(), c.Sort) << c.What;
        EXPECT_EQ(Active(), c.Sort) << c.What;  // the status line stands on the sort field
        EXPECT_EQ(Indicator(), c.Indicator) << c.What;
        EXPECT_TRUE(P->Report.LayoutChanged) << c.What;
    }
}

TEST_F(ReportDefTest, MarkersGoWhenTheCursorMoves) {
    OpenWith(Plain);
    F6(2, 3);
    // Three presses left {1, -249, 3}. Drawing the line for field 1 drops the marker, and with it
    // the place between 1 and 3.
    EXPECT_EQ(RefreshReportIndicators(*P, 1), "List");  // the cursor on NAME:
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 3}));
    F6(2, 1);
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 3, 2}));  // appended now
    EXPECT_EQ(ReportColumns(*P), (std::vector<int>{1, 3, 2}));
}

TEST_F(ReportDefTest, SortMovesToTheFieldLastChosen) {
    OpenWith(Plain);
    F6(1, 2);  // NAME: descending
    // One press is enough because AMOUNT: is listed already. NAME: loses the sort but stays a
    // column, which is why its indicator goes back to "List".
    F6(3, 1);  // AMOUNT: listed, so it becomes the sort
    EXPECT_EQ(Chosen(), (SortSetting{3, true}));
    EXPECT_EQ(Active(), (SortSetting{3, true}));
    EXPECT_EQ(ListIndicator(*P, 1), "List");
    EXPECT_EQ(ListIndicator(*P, 3), Up);

    // A chosen sort is made active when the status line is drawn on its field.
    P->Report.ChosenSort = {2, false};
    // Drawn on field 1, which is not the chosen sort field, the line leaves the active sort on
    // field 3; drawing it on field 2 is what moves it.
    EXPECT_EQ(RefreshReportIndicators(*P, 1), "List");
    EXPECT_EQ(Active(), (SortSetting{3, true}));
    EXPECT_EQ(RefreshReportIndicators(*P, 2), Down);
    EXPECT_EQ(Active(), (SortSetting{2, false}));
}

TEST_F(ReportDefTest, DefaultClearAndTotalKeys) {
    OpenWith(Marked);
    // The marks in the field names fill the lists at opening: "@" puts fields 1 and 3 among the
    // default columns, "#" puts field 3 among the totals.
    EXPECT_EQ(P->Fields.DefaultList, (std::vector<int>{1, 3}));
    EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{3}));

    // Makes NAME: the sort, so that the clear below has a sort to take away as well as the two
    // lists.
    F6(1, 1);
    P->Report.LayoutChanged = false;
    ClearListTotalKey(*P);
    EXPECT_TRUE(P->Fields.ReportList.empty());
    EXPECT_TRUE(P->Fields.TotalList.empty());
    EXPECT_EQ(Chosen(), SortSetting{});
    EXPECT_EQ(Status(), "    /Text/Numeric       ");
    EXPECT_TRUE(P->Report.LayoutChanged);

    // Two presses, because the list is empty: the first lists CITY:, the second makes it the
    // ascending sort that the default key must remove.
    F6(2, 2);
    P->Report.LayoutChanged = false;
    UseDefaultListKey(*P);
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 3}));
    EXPECT_EQ(Chosen(), SortSetting{});
    EXPECT_EQ(Active(), SortSetting{});
    EXPECT_EQ(Indicator(), "    ");  // CITY: is no default column
    EXPECT_TRUE(P->Report.LayoutChanged);

    // Ctrl-F6 adds at the end and removes wherever the field stands.
    P->Report.LayoutChanged = false;
    P->Entry.CurrentField = 1;
    // The total list is still empty here, since the default key restores columns and not totals.
    // The three presses then give {1}, {1, 3} and {3}.
    SetTotalKey(*P);
    EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{1}));
    EXPECT_EQ(Status(), "    /Total/Text/Numeric ");
    P->Entry.CurrentField = 3;
    SetTotalKey(*P);
    P->Entry.CurrentField = 1;
    SetTotalKey(*P);
    EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{3}));
    EXPECT_TRUE(P->Report.LayoutChanged);

    // Every field a default column when none is marked.
    OpenWith(Plain);
    ClearListTotalKey(*P);
    UseDefaultListKey(*P);
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 2, 3}));
}

TEST_F(ReportDefTest, DefineReportFieldsSortAndTotal) {
    // "Fields": NAME: deleted from the columns.
    OpenWith(Plain, "f{Del}{Esc}{Esc}");
    P->Report.LayoutChanged = false;
    // In the script "f" opens the column editor, Del drops its first line, and the two Esc leave
    // the editor and then the menu. Depth 0 afterwards shows that no window was left open.
    DefineReportCommand(*P);
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{2, 3}));
    EXPECT_TRUE(P->Report.LayoutChanged);
    EXPECT_EQ(P->Screen.Depth, 0);

    // "Sort": the second column, descending; both settings take it.
    OpenWith(Marked, "s{Down}{Enter}d{Enter}{Esc}");
    // The sort list offers the report columns, not the fields: with columns {1, 3}, one Down
    // reaches field 3.
    DefineReportCommand(*P);
    EXPECT_EQ(Chosen(), (SortSetting{3, false}));
    EXPECT_EQ(Active(), (SortSetting{3, false}));
    OpenWith(Marked, "s{Enter}x{Enter}{Esc}");  // another answer changes nothing
    DefineReportCommand(*P);
    EXPECT_EQ(Chosen(), SortSetting{});

    // Without columns, "Sort" and "Total" say so.
    OpenWith(Plain, "f{Del}{Del}{Del}tx{Esc}");
    // Keys are counted from 1, so key 6 is the "x": "f", three Del and "t" come before it. The
    // checks thus run while the message waits to be answered.
    Keys(DefineReportCommand, 6, [&] { EXPECT_TRUE(Shows("Fields must be selected first")); });

    // The menu at row 8 around column 30.
    OpenWith(Plain, "{Esc}");
    Keys(DefineReportCommand, 1, [&] {
        EXPECT_EQ(TextAt(*P, 8, 27, 1), "\xDA");
        EXPECT_EQ(TextAt(*P, 9, 29, 6), "Fields");
        EXPECT_EQ(TextAt(*P, 11, 29, 5), "Total");
    });
}

TEST_F(ReportDefTest, TotalEditorOffersEveryField) {
    std::vector<FieldSpec> many;
    // Lays 20 fields in a screen column before starting the next: field 20 is at row 21, column 1,
    // and field 21 at row 2, column 21.
    for (int i = 1; i <= 28; ++i)
        many.push_back({"F" + std::to_string(i) + ":", 2, 2 + (i - 1) % 20, 1 + 20 * ((i - 1) / 20), ""});
    OpenWith(many, "t{End}{Enter}{Esc}{Esc}");
    DefineReportCommand(*P);
    EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{28}));  // beyond the 26 lines of the editor
}

TEST_F(ReportDefTest, SetupFileLayoutAndRoundTrip) {
    OpenWith(Marked, "rep1.x{Enter}");
    SearchState& q = P->Search;
    // Must come before the parameters are set, as they are indexed by field number from 1 to 3;
    // the clauses are built after them, from their values.
    SizeQuery(*P);
    q.QueryParams[1] = "A,B";
    q.QueryParams[2] = "say \"hi\"";
    BuildClauseList(*P);
    P->Fields.ReportList = {3, 1 - 251, 1};  // a marker is not saved
    P->Report.ChosenSort = {1, false};
    P->Report.ActiveSort = {3, true};
    P->Fields.TotalList = {3, 2};
    // The typed "rep1.x" is saved as REP1.RPT: the name is put in capitals and its extension
    // replaced.
    SaveSetupCommand(*P);
    const std::string expected =
        "3\r\n"
        "0,4\r\n"
        "\"A,B\"\r\n"
        "\"say \"\"hi\"\"\"\r\n"
        "\"\"\r\n"
        "2\r\n3\r\n1\r\n"
        "3,1,0,1\r\n"
        "2\r\n3\r\n2\r\n";
    EXPECT_EQ(testing::ReadBytes("REP1.RPT"), expected);
    EXPECT_EQ(P->Keys.StatusNote, "Setup saved to REP1.RPT");  // shown while the next key is awaited

    // Loaded into a freshly opened datafile: the same definition and query
    // (the cursor off the chosen sort field, whose status line would make
    // it the active sort).
    OpenWith(Marked, "{Enter}");
    P->Entry.CurrentField = 2;
    Keys(LoadSetupCommand);
    EXPECT_EQ(P->Search.QueryParams[1], "A,B");
    EXPECT_EQ(P->Search.QueryParams[2], "say \"hi\"");
    EXPECT_EQ(P->Search.QueryParams[3], "");
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{3, 1}));
    EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{3, 2}));
    EXPECT_EQ(Chosen(), (SortSetting{1, false}));
    EXPECT_EQ(Active(), (SortSetting{3, true}));
    EXPECT_TRUE(P->Search.ClausesBuilt);
    EXPECT_NE(P->Search.QueryDescription.find("CITY:= say \"hi\""), std::string::npos);
    EXPECT_EQ(ReportSetupText(CurrentReportSetup(*P)), expected);
    EXPECT_EQ(Console->bells(), 0);
}

// A setup name typed at the picker (F10) loads with or without ".RPT".
TEST_F(ReportDefTest, TypedSetupNamesLoad) {
    // Saves a single column, unlike the three a Plain datafile opens with, so that a load that did
    // nothing would be noticed.
    OpenWith(Plain, "rep2{Enter}");
    P->Fields.ReportList = {2};
    SaveSetupCommand(*P);
    for (const char* keys : {"{F10}rep2{Enter}", "{F10}rep2.rpt{Enter}", "{F10}REP2.RPT{Enter}"}) {
        SCOPED_TRACE(keys);
        OpenWith(Plain, keys);
        Keys(LoadSetupCommand);
        EXPECT_TRUE(Console->Finished());
        EXPECT_EQ(Console->bells(), 0);
        EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{2}));
    }
}

TEST_F(ReportDefTest, SaveAsksBeforeOverwriting) {
    testing::WriteBytes("OLD.RPT", "kept");
    // After the name, Enter takes the default answer to the overwrite question, and Esc leaves the
    // save command.
    OpenWith(Plain, "old{Enter}{Enter}{Esc}");  // Enter: no
    SaveSetupCommand(*P);
    EXPECT_EQ(testing::ReadBytes("OLD.RPT"), "kept");
    EXPECT_EQ(P->Keys.StatusNote, "");
    OpenWith(Plain, "old{Enter}y{Enter}");
    SaveSetupCommand(*P);
    EXPECT_EQ(testing::ReadBytes("OLD.RPT").substr(0, 3), "3\r\n");
}

TEST_F(ReportDefTest, SetupsThatDoNotFitChangeNothing) {
    // The texts fail at different depths: at the first line, in the middle of the parameters, and
    // at column 9 after the parameters were read. The last shows that a setup is checked to its
    // end before anything is applied.
    const struct {
        const char* What;
        std::string Text;
    } cases[] = {
        {"another datafile's field count", "2\r\n0,2\r\n\"\"\r\n\"\"\r\n1\r\n1\r\n0,0,1,1\r\n0\r\n"},
        {"cut short", "3\r\n0,2\r\n\"\"\r\n"},
        {"a field that does not exist", "3\r\n0,2\r\n\"\"\r\n\"\"\r\n\"\"\r\n1\r\n9\r\n0,0,1,1\r\n0\r\n"},
        {"not numbers", "three\r\n"},
    };
    for (const auto& c : cases) {
        testing::WriteBytes("BAD.RPT", c.Text);
        OpenWith(Marked, "{Enter}");
        P->Report.LayoutChanged = false;
        Keys(LoadSetupCommand);
        EXPECT_EQ(Console->bells(), 1) << c.What;
        EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 3})) << c.What;
        EXPECT_EQ(P->Fields.TotalList, (std::vector<int>{3})) << c.What;
        EXPECT_FALSE(P->Report.LayoutChanged) << c.What;
    }
}

TEST(ReportSetupText, OlderFilesReadTheSame) {
    // Written by hand or before quotes were doubled: LF line ends, a quote
    // left single, a final line without its end.
    const std::string text = "2\n0,3\n\"A\"B\"\n\"x, y\"\n1\n2\n0,2,1,1\n1\n1";
    ReportSetup s;
    std::string error;
    ASSERT_TRUE(ParseReportSetup(text, s, error)) << error;
    // The single quote inside "A"B" is taken as text because the line goes on after it, and the
    // comma in "x, y" does not split the parameter.
    EXPECT_EQ(s.Params, (std::vector<std::string>{"A\"B", "x, y"}));
    EXPECT_EQ(s.ReportList, (std::vector<int>{2}));
    EXPECT_EQ(s.ChosenSort.Field, 2);
    EXPECT_EQ(s.TotalList, (std::vector<int>{1}));
    // Parameters of every shape survive writing and reading.
    s.Params = {"\"", "a\"\"b,\"c\""};
    ReportSetup back;
    ASSERT_TRUE(ParseReportSetup(ReportSetupText(s), back, error));
    EXPECT_EQ(back.Params, s.Params);
}

TEST_F(ReportDefTest, PrintSettingsWindow) {
    const struct {
        const char* Keys;
        // A pointer to member lets one loop check length, width and margin. Refused entries leave
        // the value as it was: 3 keeps 60, 10 keeps 80 and -5 keeps 0.
        int PageLayout::*Value;
        int Expected;
    } cases[] = {
        {"l72{Enter}{Esc}", &PageLayout::PageLength, 72},
        {"l3{Enter}{Esc}", &PageLayout::PageLength, 60},
        {"w10{Enter}{Esc}", &PageLayout::LineWidth, 80},  // narrower than NAME:, the first column
        {"w132{Enter}{Esc}", &PageLayout::LineWidth, 132},
        {"m-5{Enter}{Esc}", &PageLayout::LeftMargin, 0},
        {"m8{Enter}{Esc}", &PageLayout::LeftMargin, 8},
    };
    for (const auto& c : cases) {
        OpenWith(Marked, c.Keys);
        PrintSettingsMenu(*P, nullptr);
        EXPECT_EQ(P->Report.Page.*c.Value, c.Expected) << c.Keys;
    }

    int printed = 0;
    OpenWith(Marked, "pdhMy report{Enter}{Esc}");
    // Key 14 is the final Esc: "p", "d", "h", nine characters of text and Enter are 13 keys. By
    // then the header is entered and the window shows the new settings.
    Keys([&](Program& q) { PrintSettingsMenu(q, [&](Program&) { ++printed; }); }, 14, [&] {
        EXPECT_TRUE(Shows("Doublespace ON "));
        EXPECT_TRUE(Shows("Length : 60"));
        EXPECT_TRUE(Shows("Width  : 80"));
        EXPECT_TRUE(Shows("Margin : 0"));
        EXPECT_TRUE(Shows("Setprint"));
    });
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(P->Report.Page.DoubleSpacing);
    // The header is kept padded to 78 characters: 9 typed and 69 blanks.
    EXPECT_EQ(P->Report.Page.HeaderText, "My report" + std::string(69, ' '));
}

}  // namespace
}  // namespace vora
