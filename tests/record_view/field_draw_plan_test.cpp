// The record screen leaves out the labels and values that later fields cover
// wholly: on generated layouts, crowded ones above all, its cells are those of
// drawing every field in turn.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/headless_console.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/screen/screen.h"

namespace vora {
namespace {

// The record screen drawn field by field, every label and value in turn.
void DrawEveryField(Program& p) {
    const FieldTable& t = p.Fields;
    const Settings& s = p.Settings;
    if (t.HasHeaderRecord == 1) PutText(p, t.Header.Row, t.Header.Column, t.Header.Text, s.HighlightAttr);
    for (const FieldDef& f : t.Fields()) {
        PutText(p, f.Row, f.Column - static_cast<int>(f.Name.size()), f.Name, s.TextAttr);
        PutText(p, f.Row, f.Column, f.Value, s.DataAttr);
    }
    PutText(p, 25, 1, " F10 - Menu  ESC - Exit file", s.TextAttr);
    PutText(p, 25, 61, p.Entry.BottomName, s.TextAttr);
    DrawRecordNumber(p);
}

std::string Letters(std::mt19937& rng, size_t n) {
    std::string text(n, ' ');
    for (char& c : text) c = static_cast<char>('A' + rng() % 26);
    return text;
}

// `rows` and `columns` bound where fields go: a few of each crowds them.
void MakeLayout(FieldTable& t, std::mt19937& rng, int rows, int columns) {
    const int count = 1 + static_cast<int>(rng() % 250);
    t.Resize(count);
    t.FieldCount = count;
    t.HasHeaderRecord = 1;
    t.Header = {"HEADER", 1, 30, ""};
    for (FieldDef& f : t.Fields()) {
        f.Name = Letters(rng, rng() % 12) + ":";
        f.Width = static_cast<int>(rng() % 6 == 0 ? rng() % 200 : rng() % 30);
        f.Value = Letters(rng, static_cast<size_t>(f.Width));
        f.Row = static_cast<int>(rng() % rows) - 1;  // a row above the screen too
        f.Column = static_cast<int>(rng() % columns) - 20;
    }
    if (rng() % 4 == 0) t.At(1).Column = 2147483647;  // far past the screen
}

struct Screens {
    platform::HeadlessConsole FastConsole{{}, nullptr, nullptr, false};
    platform::HeadlessConsole SlowConsole{{}, nullptr, nullptr, false};
    Program Fast{FastConsole};
    Program Slow{SlowConsole};

    // Both screens start from the same cells, so a draw left out that shows shows.
    void Scatter(std::mt19937& rng) {
        for (auto& cell : Fast.Screen.Frame.Cells)
            cell = {static_cast<uint8_t>('a' + rng() % 26), static_cast<uint8_t>(rng() % 256)};
        ++Fast.Screen.Writes;  // written like any draw
        Slow.Screen.Frame = Fast.Screen.Frame;
    }
    void Draw() {
        Slow.Fields = Fast.Fields;
        Slow.Records.CurrentRecord = Fast.Records.CurrentRecord;
        DrawRecordScreen(Fast);
        DrawEveryField(Slow);
    }
};

TEST(FieldDrawPlan, TheScreenIsTheOneEveryFieldDrawnInTurnMakes) {
    std::mt19937 rng(32);
    const struct { int Rows, Columns; } spreads[] = {{3, 40}, {6, 60}, {27, 140}, {1, 5}};
    for (const auto& spread : spreads)
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message()
                         << spread.Rows << " rows, " << spread.Columns << " columns, round " << round);
            Screens s;
            s.Fast.Records.CurrentRecord = round + 1;
            MakeLayout(s.Fast.Fields, rng, spread.Rows, spread.Columns);
            s.Scatter(rng);
            s.Draw();
            ASSERT_EQ(s.Fast.Screen.Frame.Cells, s.Slow.Screen.Frame.Cells);
            // The next record in the same layout, then one field moved or
            // made longer: the plan made for the first must not be kept.
            for (FieldDef& f : s.Fast.Fields.Fields()) f.Value = Letters(rng, f.Value.size());
            s.Scatter(rng);
            s.Draw();
            ASSERT_EQ(s.Fast.Screen.Frame.Cells, s.Slow.Screen.Frame.Cells);
            FieldDef& moved = s.Fast.Fields.At(1 + static_cast<int>(rng() % s.Fast.Fields.FieldCount));
            switch (round % 4) {
                case 0: moved.Column += 1; break;
                case 1: moved.Row += 1; break;
                case 2: moved.Name += "X"; break;
                case 3: moved.Value += "LONGER"; break;
            }
            s.Scatter(rng);
            s.Draw();
            ASSERT_EQ(s.Fast.Screen.Frame.Cells, s.Slow.Screen.Frame.Cells);
        }
}

// A few fields anywhere on the screen and a little past it: some layouts keep
// labels and values apart, others put labels under values, on the prompt and
// status rows or on the bottom line.
void MakeSparseLayout(FieldTable& t, std::mt19937& rng) {
    const int count = 1 + static_cast<int>(rng() % 12);
    t.Resize(count);
    t.FieldCount = count;
    t.HasHeaderRecord = static_cast<int>(rng() % 2);
    t.Header = {"HEADER", static_cast<int>(rng() % 26), static_cast<int>(rng() % 80), ""};
    for (FieldDef& f : t.Fields()) {
        f.Name = Letters(rng, rng() % 10) + ":";
        f.Width = static_cast<int>(rng() % 25);
        f.Value = Letters(rng, static_cast<size_t>(f.Width));
        f.Row = rng() % 3 == 0 ? static_cast<int>(rng() % 27) : 1 + static_cast<int>(rng() % 21);
        f.Column = 1 + static_cast<int>(rng() % 80);
    }
}

// The rows where the two screens differ, as text and attributes, and the layout.
std::string Differences(const Screens& s) {
    std::string out;
    for (int r = 1; r <= 25; ++r) {
        std::string fast, slow;
        for (int c = 1; c <= 80; ++c) {
            const platform::Cell a = s.Fast.Screen.Frame.at(r, c), b = s.Slow.Screen.Frame.at(r, c);
            fast += static_cast<char>(a.Ch);
            slow += static_cast<char>(b.Ch);
            if (!(a == b)) fast.back() = static_cast<char>(a.Ch == b.Ch ? '#' : a.Ch);
        }
        if (fast != slow) out += "\nrow " + std::to_string(r) + "\n  " + fast + "\n  " + slow;
    }
    for (const FieldDef& f : s.Fast.Fields.Fields())
        out += "\n" + f.Name + " at " + std::to_string(f.Row) + "," + std::to_string(f.Column) + " width " +
               std::to_string(f.Width);
    return out;
}

// Paging draws the values alone over a record screen that only the field
// entered, its prompt and status and the record number were drawn on since;
// its screens are those of drawing the whole record screen every time, and
// any other draw in between makes the next one whole again.
TEST(FieldDrawPlan, PagingOverStandingLabelsShowsTheWholeRecordScreen) {
    std::mt19937 rng(7);
    int apart = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Screens s;
        MakeSparseLayout(s.Fast.Fields, rng);
        s.Scatter(rng);
        for (int step = 0; step < 8; ++step) {
            for (FieldDef& f : s.Fast.Fields.Fields()) f.Value = Letters(rng, f.Value.size());
            s.Slow.Fields = s.Fast.Fields;
            s.Fast.Records.CurrentRecord = s.Slow.Records.CurrentRecord = 1 + step * 997;
            if (rng() % 5 == 0) {
                // Something else drawn over the screen: a box, a note.
                const int row = 1 + static_cast<int>(rng() % 25), col = 1 + static_cast<int>(rng() % 80);
                PutText(s.Fast, row, col, "BOX", 0x70);
                PutText(s.Slow, row, col, "BOX", 0x70);
            }
            s.Slow.Entry.LabelsStandAt = ~uint64_t{0};  // drawn whole every time
            DrawRecordScreen(s.Fast);
            DrawRecordScreen(s.Slow);
            const int field = 1 + static_cast<int>(rng() % s.Fast.Fields.FieldCount);
            s.Fast.Entry.CurrentField = s.Slow.Entry.CurrentField = field;
            EnterField(s.Fast);
            EnterField(s.Slow);
            ASSERT_EQ(s.Fast.Screen.Frame.Cells, s.Slow.Screen.Frame.Cells) << "step " << step << Differences(s);
        }
        apart += s.Fast.Entry.DrawPlan.LabelsApart;
    }
    // Both ways of drawing were seen.
    EXPECT_GT(apart, 30);
    EXPECT_LT(apart, 270);
}

}  // namespace
}  // namespace vora
