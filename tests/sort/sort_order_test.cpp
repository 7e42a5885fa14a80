/*
 * Checks how SortOrder arranges the record numbers of a datafile by key, together with the window
 * size and the key comparison behind it. The fixture tests open a small datafile, pass SortOrder a
 * list that starts as the identity, and then check the list, the stored keys it leads to or the
 * lines of the progress box. A small memory budget splits the sort into many windows, which must
 * give the same sequence of keys as one window. Settings, budgets and typed keys are set after
 * Open, because Open replaces both the Program and the console.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "calc/number_text.h"
#include "sort/sort.h"
#include "sort_fixture.h"
#include "support/pad.h"

namespace vora {
namespace {

using testing::KeyedRecords;
using testing::SortTest;

// Record numbers count from 1, so position 0 is a filler of 0 and the list has n + 1 entries:
// Identity(3) is 0, 1, 2, 3, and Identity(0) is just the filler.
std::vector<int> Identity(int n) {
    std::vector<int> order(static_cast<size_t>(n) + 1, 0);
    std::iota(order.begin() + 1, order.end(), 1);
    return order;
}

// Sorts a copy, so the caller's order is left as it was. The list needs at least its filler entry;
// a missing, doubled or foreign number makes the sorted copy differ from the identity.
bool IsPermutation(std::vector<int> order) {
    std::sort(order.begin() + 1, order.end());
    return order == Identity(static_cast<int>(order.size()) - 1);
}

TEST_F(SortTest, NumbersByValueThenTextByteByByte) {
    struct Case {
        const char* What;
        std::vector<std::string> Keys;
        int Direction;
        std::vector<std::string> Sorted;
    } cases[] = {
        {"texts first, numbers by value", {"10", "9", "ABC", "100"}, 1, {"ABC", "9", "10", "100"}},
        {"descending", {"10", "9", "ABC", "100"}, 0, {"100", "10", "9", "ABC"}},
        {"commas and dollars dropped", {"$1,200", "999", "1,000"}, 1, {"999", "1,000", "$1,200"}},
        {"a leading number first, then the text", {"12 B", "B", "12 A", "3 Z", "A"}, 1,
         {"A", "B", "3 Z", "12 A", "12 B"}},
        {"case ignored", {"beta", "ALPHA", "Gamma"}, 1, {"ALPHA", "beta", "Gamma"}},
        {"negative values, and zero by its text", {"5", "ABC", "-3", "0"}, 1, {"-3", "0", "ABC", "5"}},
        {"a blank key first", {"B", "", "1"}, 1, {"", "B", "1"}},
        {"two keys", {"2", "1"}, 1, {"1", "2"}},
    };
    // The row of negative values shows both steps of the comparison: -3 leads by value, ABC counts
    // as zero and ties with 0, so the texts decide and put 0 before ABC, and 5 comes last.
    for (const Case& c : cases) {
        Open(KeyedRecords(c.Keys));
        std::vector<int> order = Identity(static_cast<int>(c.Keys.size()));
        EXPECT_EQ(SortOrder(*P, order, 1, c.Direction, false), SortResult::Sorted) << c.What;
        std::vector<std::string> got = KeysInOrder(order);
        // Keys are compared upper-cased; the records keep their own case.
        std::vector<std::string> want = c.Sorted;
        EXPECT_EQ(got, want) << c.What;
        EXPECT_EQ(P->Screen.Depth, 0) << c.What << ": the box is closed";
    }
}

TEST_F(SortTest, DateFieldsSortByDate) {
    const std::vector<testing::FieldSpec> fields = {{"SINCE:", 10, 3, 5, ""}, {"NAME:", 4, 4, 5, ""}};
    const std::vector<std::string> dates = {"01/02/1990", "12/31/1989", "06/15/1989", "01/01/1990", "          "};
    std::string records;
    // Ten bytes of date and four of filler match the two field widths. The blank date is ten
    // spaces so that the records after it would stay aligned.
    for (const std::string& d : dates) records += d + "XXXX";
    struct Case {
        const char* What;
        bool DateKeys;
        int Direction;
        std::vector<std::string> Sorted;
    } cases[] = {
        {"as dates", true, 1, {"", "06/15/1989", "12/31/1989", "01/01/1990", "01/02/1990"}},
        {"as dates, descending", true, 0, {"01/02/1990", "01/01/1990", "12/31/1989", "06/15/1989", ""}},
        {"without the date flag: as text", false, 1, {"", "01/01/1990", "01/02/1990", "06/15/1989", "12/31/1989"}},
    };
    // The dates tell the two orders apart: 12/31/1989 comes before 01/01/1990 as a date but after
    // it as text.
    for (const Case& c : cases) {
        Open(records, "", fields);
        P->Settings.DateForm = "MM/DD/YYYY";
        std::vector<int> order = Identity(static_cast<int>(dates.size()));
        SortOrder(*P, order, 1, c.Direction, c.DateKeys);
        std::vector<std::string> got;
        // The width is given because the default of 8 would cut 01/02/1990 to 01/02/19.
        for (size_t i = 1; i < order.size(); ++i) got.push_back(FirstField(GetRecord(*P, order[i]), 10));
        EXPECT_EQ(got, c.Sorted) << c.What;
    }
}

TEST(SortWindow, BudgetDecidesTheWindowWithAFloorOfTwo) {
    struct Case {
        int Count, KeyLength;
        size_t Budget;
        int Window;
    } cases[] = {
        {300, 32, 32 * 300, 300},  // all fit
        {300, 32, 32 * 299, 150},  // 298 fit: two chunks
        {300, 32, 32 * 100, 75},   // 99 fit: four chunks
        {300, 32, 32 * 3, 2},      // 2 fit
        {300, 32, 1, 2},           // none fit: the floor
        {2, 32, 0, 2},
        {1, 32, 0, 1},
        {0, 32, 0, 0},
        {5, 0, 0, 2},              // keys of no bytes
    };
    // Chunks are evened out rather than filled: where 99 of 300 keys fit, four chunks are needed,
    // and the window is 75 instead of three chunks of 99 and a rest of 3.
    for (const Case& c : cases)
        EXPECT_EQ(SortWindow(c.Count, c.KeyLength, c.Budget), c.Window)
            << c.Count << " keys of " << c.KeyLength << " in " << c.Budget;
}

// Keys of every kind, many of them equal, in a random order.
std::vector<std::string> MixedKeys(int n) {
    // The fixed seed makes each call with the same n return the same keys, so runs with different
    // budgets sort the same data.
    std::mt19937 rng(1991);
    const char* texts[] = {"SMITH", "jones", "Brown", "12 A", "12 B", "$1,000", "1,000", "-5", "0", "", "ABC", "9"};
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) {
        // The 12 is the length of texts and must follow it, or the index could run past the array.
        // The other keys are numbers from -500 to 1499.
        if (rng() % 3 == 0) keys.push_back(texts[rng() % 12]);
        else keys.push_back(std::to_string(static_cast<int>(rng() % 2000) - 500));
    }
    return keys;
}

TEST_F(SortTest, ManyWindowsGiveTheOrderOfOne) {
    const int n = 300;
    const std::vector<std::string> keys = MixedKeys(n);
    // The cost of a key in the budget: its 8 bytes, its value and its numbers.
    const size_t keyCost = 8 + 24;
    // With a cost of 32 the budgets are 1, 320, 3200 and 9568 bytes, from less than one key to
    // just short of all 300.
    const size_t budgets[] = {1, keyCost * 10, keyCost * 100, keyCost * (n - 1)};
    for (int direction : {1, 0}) {
        Open(KeyedRecords(keys));
        std::vector<int> one = Identity(n);
        ASSERT_EQ(SortOrder(*P, one, 1, direction, false), SortResult::Sorted);
        const std::vector<std::string> expected = KeysInOrder(one);
        // The single window really is in order.
        for (size_t i = 1; i < expected.size(); ++i) {
            std::string a = expected[i - 1], b = expected[i];
            // KeysInOrder cut the trailing blanks and kept the case, so both keys are brought back
            // to the padded, upper-case form before they are compared.
            for (auto* s : {&a, &b}) {
                s->resize(8, ' ');
                std::transform(s->begin(), s->end(), s->begin(), ::toupper);
            }
            // Equal neighbours must give false as well, since the list holds many equal keys.
            ASSERT_FALSE(MustMoveBehind(static_cast<double>(NumericValue(a)), a, static_cast<double>(NumericValue(b)), b,
                                        direction == 1))
                << expected[i - 1] << " before " << expected[i];
        }
        for (size_t budget : budgets) {
            // A fresh console for each budget keeps the 100 percent line of an earlier sort from
            // satisfying the check below.
            Open(KeyedRecords(keys));
            P->Sort.MemoryBudget = budget;
            std::vector<int> order = Identity(n);
            EXPECT_EQ(SortOrder(*P, order, 1, direction, false), SortResult::Sorted) << budget;
            // Comparing keys alone would not notice a record listed twice in place of another with
            // an equal key.
            EXPECT_TRUE(IsPermutation(order)) << budget;
            EXPECT_EQ(KeysInOrder(order), expected) << "budget " << budget << ", direction " << direction;
            EXPECT_TRUE(Console->Showed("Sorting 300 records... 100 percent done.")) << budget;
        }
    }
}

// Records with equal keys too come in the order that a shell sort comparing
// the keys themselves gives: generated keys of every kind, many equal, at
// widths below and above eight, both ways.
TEST_F(SortTest, TheOrderIsTheOneTheKeysThemselvesGiveEqualKeysToo) {
    std::mt19937 rng(77);
    const std::vector<std::string> pool = {"SMITH", "smith", "Smith", "JONES", "Brown", "12 A", "12 B", "$1,000",
                                           "1,000", "-5", "0", "", "ABC", "9", "\x82T\xE1", "\x82t", "ZZLASTONE",
                                           "SMITHSON", "1e3", "-0", "007"};
    for (int width : {5, 14}) {
        const std::vector<testing::FieldSpec> fields = {{"KEY:", width, 3, 5, ""}, {"NAME:", 6, 4, 5, ""}};
        std::vector<std::string> keys;
        for (int i = 0; i < 3000; ++i)
            keys.push_back(rng() % 4 == 0 ? std::to_string(static_cast<int>(rng() % 100) - 30) : pool[rng() % pool.size()]);
        std::string records;
        for (size_t i = 0; i < keys.size(); ++i)
            records += testing::Pad(keys[i], static_cast<size_t>(width)) + testing::Pad("N" + std::to_string(i + 1), 6);
        for (int direction : {1, 0}) {
            Open(records, "", fields);
            std::vector<int> order = Identity(static_cast<int>(keys.size()));
            ASSERT_EQ(SortOrder(*P, order, 1, direction, false), SortResult::Sorted);
            struct Key {
                double Value;
                std::string Text;
                int Number;
            };
            std::vector<Key> want;
            for (size_t i = 0; i < keys.size(); ++i) {
                std::string text = testing::Pad(keys[i], static_cast<size_t>(width));
                // Only a to z are raised, 32 being the distance between the cases in ASCII; bytes
                // such as 0x82 stay as they are.
                for (char& c : text)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                want.push_back({static_cast<double>(NumericValue(text)), text, static_cast<int>(i) + 1});
            }
            // The gaps are one less than a power of two: 3000 keys give a gapBase of 4096, so the
            // gaps run 2047, 1023, 511 and so on down to 1. Other gaps could leave equal keys in
            // another order and fail the comparison below.
            int gapBase = 1;
            while (gapBase <= static_cast<int>(want.size())) gapBase *= 2;
            for (int gap = (gapBase - 1) / 2; gap > 0; gap = (gap - 1) / 2)
                for (int i = 0; i + gap < static_cast<int>(want.size()); ++i)
                    for (int j = i; j >= 0; j -= gap) {
                        Key &a = want[static_cast<size_t>(j)], &b = want[static_cast<size_t>(j + gap)];
                        // The entries further down this chain are already in order for the gap, so
                        // the first pair that may stay ends the walk.
                        if (!MustMoveBehind(a.Value, a.Text, b.Value, b.Text, direction == 1)) break;
                        std::swap(a, b);
                    }
            // The leading 0 matches the filler at position 0 of order.
            std::vector<int> expected = {0};
            for (const Key& k : want) expected.push_back(k.Number);
            // Compares record numbers, not keys, so the order among equal keys counts too.
            EXPECT_EQ(order, expected) << "width " << width << ", direction " << direction;
        }
    }
}

TEST_F(SortTest, ProgressBoxCountsToOneHundred) {
    struct Case {
        const char* What;
        size_t Budget;
    } cases[] = {{"one window", SortMemoryBudget}, {"many windows", 200}};
    for (const Case& c : cases) {
        Open(KeyedRecords(MixedKeys(150)));
        P->Sort.MemoryBudget = c.Budget;
        std::vector<int> order = Identity(150);
        SortOrder(*P, order, 1, 1, false);
        std::vector<int> percents;
        for (const std::string& line : Console->BoxLines) {
            const size_t at = line.find("Sorting 150 records...");
            if (at == std::string::npos) continue;
            // The count starts 22 characters in, right after the dots: a space, the number
            // left-aligned in three columns, and a space put the word percent at offset 5, for 0
            // and for 100 alike.
            EXPECT_EQ(line.substr(at + 22, 20).find("percent done.  "), 5u) << c.What << ": " << line;
            percents.push_back(std::stoi(line.substr(at + 22, 4)));
        }
        ASSERT_FALSE(percents.empty()) << c.What;
        EXPECT_TRUE(Console->Showed("Sorting 150 records... 0   percent done.  ")) << c.What;
        EXPECT_EQ(percents.front(), 0) << c.What;
        EXPECT_EQ(percents.back(), 100) << c.What;
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << c.What;
        // BoxLines keeps a row only when it changed, so this asks for at least four entries rather
        // than a jump from 0 to 100.
        if (c.Budget != SortMemoryBudget) {
            EXPECT_GT(percents.size(), 3u) << c.What;
        }
        EXPECT_EQ(P->Screen.Depth, 0) << c.What;
    }
}

TEST_F(SortTest, NothingToSortShowsNoBox) {
    struct Case {
        const char* What;
        int Records, Field;
    } cases[] = {{"one record", 1, 1}, {"no record", 0, 1}, {"field 0", 5, 0}, {"beyond the fields", 5, 3}};
    // KeyedFields has two fields, so field 3 is the first one beyond them.
    for (const Case& c : cases) {
        Open(KeyedRecords(std::vector<std::string>(static_cast<size_t>(c.Records), "K")));
        std::vector<int> order = Identity(c.Records);
        EXPECT_EQ(SortOrder(*P, order, c.Field, 1, false), SortResult::Unchanged) << c.What;
        EXPECT_FALSE(Console->Showed("Sorting")) << c.What;
        EXPECT_EQ(order, Identity(c.Records)) << c.What;
    }
}

TEST_F(SortTest, EscStopsAManyWindowSort) {
    struct Case {
        const char* What;
        size_t Budget;
        std::vector<KeyPair> Typed;
        SortResult Result;
    } cases[] = {
        {"Esc", 200, {Char(key::Esc)}, SortResult::Stopped},
        {"Esc not the last key", 200, {Char(key::Esc), Char('a')}, SortResult::Sorted},
        {"other keys", 200, {Char('x')}, SortResult::Sorted},
        {"one window reads no keys", SortMemoryBudget, {Char(key::Esc)}, SortResult::Sorted},
    };
    // Esc stops the sort only as the last of the keys waiting: with Esc and then a typed, the sort
    // runs to its end.
    for (const Case& c : cases) {
        Open(KeyedRecords(MixedKeys(150)));
        P->Sort.MemoryBudget = c.Budget;
        Console->Typed.assign(c.Typed.begin(), c.Typed.end());
        std::vector<int> order = Identity(150);
        EXPECT_EQ(SortOrder(*P, order, 1, 1, false), c.Result) << c.What;
        // A stopped sort may leave the records partly sorted, but each must still be listed once.
        EXPECT_TRUE(IsPermutation(order)) << c.What;
        EXPECT_EQ(P->Screen.Depth, 0) << c.What;
        if (c.Result == SortResult::Stopped) {
            EXPECT_FALSE(Console->Showed("100 percent done.")) << c.What;
        }
    }
}

}  // namespace
}  // namespace vora
