// Tables of reference cases: the expected answers of built-ins that follow a standard (digests,
// base64, CRC-32, the calendar, IEEE arithmetic), written at build time by a Python script beside
// the test from a fixed seed (kw_reference_cases). One case a line, its fields separated by
// spaces; bytes and texts travel as "x" and their bytes in hexadecimal, reals in C's hexadecimal
// form ("0x1.8p+1") or as inf, -inf and nan.
#pragma once
#include <string>
#include <vector>

namespace kwtest {

struct ReferenceCase {
    std::string line;  // the whole line, for messages
    std::vector<std::string> fields;
};

// The cases of the file; empty when it cannot be read.
std::vector<ReferenceCase> ReferenceCases_Read(const std::string& path);
// Whether the case holds `count` fields (at least that many when `orMore`); a case that does not
// fails the test with its line, and the caller passes over it.
bool ReferenceCases_HasFields(const ReferenceCase& c, size_t count, bool orMore = false);
// The bytes of an "x..." field.
std::string ReferenceCases_Bytes(const std::string& field);
double ReferenceCases_Real(const std::string& field);
// Whether two reals are the same number to the bit, NaN counting as the same as any NaN.
bool ReferenceCases_SameReal(double a, double b);

}  // namespace kwtest
