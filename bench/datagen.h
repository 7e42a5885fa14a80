// Writes a benchmark datafile: about a dozen fields, 200 bytes a record,
// N records, plus the same data as comma-delimited text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Field {
    const char* Label;
    int Width;
    int Row;
    int Col;
};

// The widths add up to 200, the record length compare.cpp counts on, as it does on the offsets:
// CITY starts at 20 + 15 + 25 + 25 = 85.
inline const std::vector<Field>& Layout() {
    static const std::vector<Field> fields = {
        {"LAST NAME:", 20, 3, 3}, {"FIRST NAME:", 15, 3, 38}, {"COMPANY:", 25, 5, 3}, {"ADDRESS:", 25, 7, 3},
        {"CITY:", 15, 8, 3},      {"STATE:", 2, 8, 32},       {"ZIP:", 5, 8, 45},     {"PHONE:", 12, 10, 3},
        {"EMAIL:", 30, 10, 28},   {"SINCE:", 10, 12, 3},      {"AMOUNT$", 10, 14, 3}, {"NOTES:", 31, 16, 3},
    };
    return fields;
}

// Steps the caller's state, wrapping modulo 2^32, and drops the low 8 bits, which repeat in short
// cycles in a generator of this kind.
inline uint32_t Next(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Also cuts: a value longer than w loses its end, so a record keeps its length.
inline std::string Pad(std::string v, int w) {
    v.resize(static_cast<size_t>(w), ' ');
    return v;
}

// The values of record i (1-based). The last record alone has the last name "ZZLASTONE".
inline std::vector<std::string> Values(int i, int count) {
    static const char* last[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES", "EVANS", "THOMAS", "ROBERTS",
                                 "JOHNSON", "WALKER", "WRIGHT", "GREEN", "HALL", "WOOD", "CLARKE"};
    static const char* first[] = {"JOHN", "MARY", "PAUL", "ANNE", "PETER", "SUSAN", "DAVID", "JANE", "MARK", "LUCY"};
    static const char* city[] = {"SPRINGFIELD", "RIVERSIDE", "FAIRVIEW", "MADISON", "GEORGETOWN", "SALEM", "CLINTON"};
    static const char* state[] = {"IL", "CA", "NY", "TX", "OH", "MA", "WA", "FL"};
    // Each record starts its own sequence, so it can be made without the ones before it.
    uint32_t s = static_cast<uint32_t>(i) * 2654435761u;
    char buf[64];
    std::vector<std::string> v;
    v.push_back(i == count ? "ZZLASTONE" : last[Next(s) % 16]);
    v.push_back(first[Next(s) % 10]);
    std::snprintf(buf, sizeof buf, "%s TRADING %u", last[Next(s) % 16], Next(s) % 1000);
    v.push_back(buf);
    std::snprintf(buf, sizeof buf, "%u MAIN STREET", Next(s) % 9999 + 1);
    v.push_back(buf);
    v.push_back(city[Next(s) % 7]);
    v.push_back(state[Next(s) % 8]);
    std::snprintf(buf, sizeof buf, "%05u", Next(s) % 100000);
    v.push_back(buf);
    std::snprintf(buf, sizeof buf, "555-%03u-%04u", Next(s) % 1000, Next(s) % 10000);
    v.push_back(buf);
    std::snprintf(buf, sizeof buf, "customer%d@example.com", i);
    v.push_back(buf);
    // Days stop at 28 so that the date exists in every month; years run from 1990 to 2024.
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04u", Next(s) % 12 + 1, Next(s) % 28 + 1, 1990 + Next(s) % 35);
    v.push_back(buf);
    std::snprintf(buf, sizeof buf, "%10.2f", (Next(s) % 100000) / 100.0);
    v.push_back(buf);
    v.push_back("RECORD " + std::to_string(i));
    return v;
}

// The wide datafile: 250 fields of 16 bytes (4,000 bytes a record). The
// first twelve have the labels of Layout() at its places, the rest are
// packed three to a row over the lower rows (their places overlap; the
// screen is only drawn).
inline const std::vector<Field>& WideLayout() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> f;
        static std::vector<std::string> labels;
        labels.reserve(250);
        for (const Field& n : Layout()) f.push_back({n.Label, 16, n.Row, n.Col});
        for (int k = static_cast<int>(f.size()); k < 250; ++k) {
            char b[16];
            std::snprintf(b, sizeof b, "F%03d:", k + 1);
            labels.push_back(b);
            const int j = k - 12;
            f.push_back({labels.back().c_str(), 16, 18 + (j / 3) % 6, 1 + 26 * (j % 3)});
        }
        return f;
    }();
    return fields;
}

// The values of record i of the wide datafile: the first twelve as in
// Values(), the rest made of the field and record numbers.
inline std::vector<std::string> WideValues(int i, int count) {
    std::vector<std::string> v = Values(i, count);
    for (std::string& s : v) s.resize(std::min<size_t>(s.size(), 16));
    char b[32];
    for (int k = static_cast<int>(v.size()); k < 250; ++k) {
        std::snprintf(b, sizeof b, "V%d-%d", k + 1, i);
        v.push_back(b);
    }
    return v;
}

inline int RecordLength(const std::vector<Field>& fields) {
    int n = 0;
    for (const Field& f : fields) n += f.Width;
    return n;
}

// Writes NAME.SCR, NAME.QBX and NAME.CSV in `dir` (the wide datafile when
// `wide`); with `headed` also NAME.H.CSV (the same lines under a line of
// column names c0, c1, ...) and NAME.rec (the same records as a rec file).
inline bool WriteDatafile(const std::string& dir, const std::string& name, int count, bool wide = false,
                          bool headed = false) {
    const auto& fields = wide ? WideLayout() : Layout();
    std::string scr = "3500,\"BENCHMARK\",1,34," + std::to_string(fields.size()) + "\r\n";
    for (const Field& f : fields)
        scr += "\"" + std::string(f.Label) + "\"," + std::to_string(f.Width) + "," + std::to_string(f.Row) + "," +
               std::to_string(f.Col) + ",\"\"\r\n";
    scr += "\x1A";
    const std::string base = dir + "/" + name;
    FILE* s = std::fopen((base + ".SCR").c_str(), "wb");
    FILE* q = std::fopen((base + ".QBX").c_str(), "wb");
    FILE* c = std::fopen((base + ".CSV").c_str(), "wb");
    FILE* h = headed ? std::fopen((base + ".H.CSV").c_str(), "wb") : nullptr;
    FILE* r = headed ? std::fopen((base + ".rec").c_str(), "wb") : nullptr;
    if (!s || !q || !c || (headed && (!h || !r))) return false;
    std::fwrite(scr.data(), 1, scr.size(), s);
    if (h) {
        std::string names;
        for (size_t k = 0; k < fields.size(); ++k) names += (k ? ",c" : "c") + std::to_string(k);
        std::fprintf(h, "%s\r\n", names.c_str());
    }
    std::string rec, csv, recfile;
    for (int i = 1; i <= count; ++i) {
        auto v = wide ? WideValues(i, count) : Values(i, count);
        rec.clear();
        csv.clear();
        recfile.clear();
        for (size_t k = 0; k < fields.size(); ++k) {
            std::string t = Pad(v[k], fields[k].Width);
            rec += t;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            while (!t.empty() && t.front() == ' ') t.erase(0, 1);
            csv += (k ? "," : "") + ("\"" + t + "\"");
            recfile += "c" + std::to_string(k) + ": " + t + "\n";
        }
        csv += "\r\n";
        recfile += "\n";
        std::fwrite(rec.data(), 1, rec.size(), q);
        std::fwrite(csv.data(), 1, csv.size(), c);
        if (h) std::fwrite(csv.data(), 1, csv.size(), h);
        if (r) std::fwrite(recfile.data(), 1, recfile.size(), r);
    }
    std::fclose(s);
    std::fclose(q);
    std::fclose(c);
    if (h) std::fclose(h);
    if (r) std::fclose(r);
    return true;
}

}  // namespace bench
