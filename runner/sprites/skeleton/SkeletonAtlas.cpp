// Atlas text: pages (a name line, then "key: value" lines, "size" giving the page size) each
// followed by its regions (a name line, then indented "key: value" lines: "xy", "size",
// "rotate"). A blank line ends a page.
#include <cstdlib>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skel {

namespace {
namespace KW_LOCAL {

// Strips spaces, tabs and carriage returns from both ends, so text with CRLF line ends reads like
// text with plain ones. A string of nothing else comes back empty, which Atlas_Read takes for a
// blank line.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// "a, b" as two whole numbers; false when it is not.
bool Pair(const std::string& value, int32_t* a, int32_t* b) {
    // Splits at the first comma. In "1, 2, 3" the second part is "2, 3", where the number stops at
    // the comma, so the pair is refused.
    const size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    const std::string first = Trim(value.substr(0, comma)), second = Trim(value.substr(comma + 1));
    char* end = nullptr;
    const long x = std::strtol(first.c_str(), &end, 10);
    // strtol leaves end on the terminator for an empty string too, so the end test alone would
    // take a missing number for 0.
    if (first.empty() || *end != '\0') return false;
    const long y = std::strtol(second.c_str(), &end, 10);
    if (second.empty() || *end != '\0') return false;
    // The limit keeps the casts exact and lets a position and a size be added in 32 bits. It also
    // catches numbers too long for strtol, which come back as the largest or smallest long.
    // Neither output is written unless both numbers pass.
    if (x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) return false;
    *a = static_cast<int32_t>(x), *b = static_cast<int32_t>(y);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// With duplicate names the first region in the text wins. The pointer leads into the regions
// vector, so it does not outlive a new Atlas_Read into the same atlas.
const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

// Works in two passes: the lines fill pages and regions, then the texture coordinates are worked
// out from the page sizes. After a false return, out holds whatever was read up to then.
bool Atlas_Read(const char* text, size_t length, Atlas* out, std::string* error) {
    using namespace KW_LOCAL;
    out->pages.clear();
    out->regions.clear();
    // True while the next line without a colon names a page rather than a region: at the start and
    // after a blank line.
    bool pageNext = true;
    // The region that value lines belong to; while it is null they belong to the last page.
    AtlasRegion* region = nullptr;
    size_t at = 0;
    int32_t lineNumber = 0;
    auto fail = [&](const char* why) {
        *error = std::string(why) + " on line " + std::to_string(lineNumber) + " of the atlas";
        return false;
    };
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        const std::string raw(text + at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty()) {
            pageNext = true;
            region = nullptr;
            continue;
        }
        // The colon alone tells a value from a name; the indent is already trimmed away.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (pageNext) {
                out->pages.push_back(AtlasPage{line});
                pageNext = false;
                region = nullptr;
            } else {
                AtlasRegion r;
                r.name = line;
                // Never below 0, because pageNext turns false only once a page has been added.
                r.page = static_cast<int32_t>(out->pages.size()) - 1;
                out->regions.push_back(r);
                // Taken anew after each push_back, since a growing vector may move its elements.
                region = &out->regions.back();
            }
            continue;
        }
        // Makes sure that pages.back() exists for the page values below.
        if (out->pages.empty()) return fail("a value before any page");
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (region == nullptr) {
            if (key == "size" && !Pair(value, &out->pages.back().width, &out->pages.back().height))
                return fail("a bad page size");
            continue;
        }
        if (key == "xy" && !Pair(value, &region->x, &region->y)) return fail("a bad region position");
        if (key == "size" && !Pair(value, &region->width, &region->height)) return fail("a bad region size");
        if (key == "rotate") region->rotate = value == "true";
    }
    if (out->pages.empty()) {
        *error = "the atlas has no page";
        return false;
    }
    for (AtlasRegion& r : out->regions) {
        const AtlasPage& p = out->pages[static_cast<size_t>(r.page)];
        // Guards the divisions below. Only pages that have regions are tested, so a page without
        // any may lack a size.
        if (p.width <= 0 || p.height <= 0) {
            *error = "page " + p.name + " has no size";
            return false;
        }
        // A rotated region lies on its side in the page, so its width and height change places
        // there. On a 256 by 128 page, a rotated region at 64, 32 with size 32, 16 covers 16 by
        // 32: u 0.25, v 0.25, u2 80/256 = 0.3125, v2 64/128 = 0.5.
        const int32_t w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
        r.u = static_cast<float>(r.x) / static_cast<float>(p.width);
        r.v = static_cast<float>(r.y) / static_cast<float>(p.height);
        r.u2 = static_cast<float>(r.x + w) / static_cast<float>(p.width);
        r.v2 = static_cast<float>(r.y + h) / static_cast<float>(p.height);
    }
    return true;
}

}  // namespace skel
