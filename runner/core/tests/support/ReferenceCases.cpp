/*
 * Reads reference tables line by line into whitespace-separated fields and turns single fields
 * into bytes or reals. A test reads the cases, checks each one's field count, and only then
 * converts fields by index.
 */
#include "core/tests/support/ReferenceCases.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace kwtest {

std::vector<ReferenceCase> ReferenceCases_Read(const std::string& path) {
    std::vector<ReferenceCase> cases;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Blank lines are passed over, so a file of nothing else gives the same empty list as an
        // unreadable one.
        if (line.empty()) continue;
        ReferenceCase c;
        c.line = line;
        std::istringstream words(line);
        for (std::string field; words >> field;) c.fields.push_back(field);
        cases.push_back(c);
    }
    return cases;
}

bool ReferenceCases_HasFields(const ReferenceCase& c, size_t count, bool orMore) {
    if (c.fields.size() == count || (orMore && c.fields.size() > count)) return true;
    // ADD_FAILURE marks the test as failed but lets it run on, so the caller can go to the next
    // case.
    ADD_FAILURE() << "a reference case of " << c.fields.size() << " fields where " << count
                  << (orMore ? " or more" : "") << " belong: " << c.line;
    return false;
}

std::string ReferenceCases_Bytes(const std::string& field) {
    std::string bytes;
    // Starts past the "x" and takes two digits at a time: "x6162" gives "ab", and "x" alone gives
    // no bytes.
    for (size_t i = 1; i + 1 < field.size(); i += 2) {
        bytes += static_cast<char>(std::strtoul(field.substr(i, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

double ReferenceCases_Real(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

bool ReferenceCases_SameReal(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    uint64_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    // Comparing bits tells 0.0 from -0.0, which == would not.
    return x == y;
}

}  // namespace kwtest
