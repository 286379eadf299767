/*
 * Pins down how the text of a file dialog's filter is read and what is derived from it: the
 * description and pattern pairs, the extension for a saved name and a pattern that ignores letter
 * case. Most tests walk a table of inputs and expected results and name the failing input in the
 * message. The last one covers the text state of the error form.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/DialogFilters.h"
#include "platform/dialogs/ErrorFormState.h"

namespace {
namespace KW_LOCAL {

// The text alternates between description and patterns, parted by bars. Semicolons part the
// patterns of one pair, and the blanks around them are dropped. A pair needs a pattern to be kept,
// but its description may be empty.
TEST(DialogFilters, ParsesDescriptionsAndPatterns) {
    struct Case {
        const char* filter;
        std::vector<DialogFilter> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"Text files|*.txt|All|*.*", {{"Text files", {"*.txt"}}, {"All", {"*.*"}}}},
        {"sky editor file(.welk)|*.welk", {{"sky editor file(.welk)", {"*.welk"}}}},
        {"Images|*.png; *.jpg ;*.gif", {{"Images", {"*.png", "*.jpg", "*.gif"}}}},
        {"All Files (*.*)", {}},                           // a description without a pattern
        {"A|*.a|Dangling", {{"A", {"*.a"}}}},              // the last description has none
        {"Empty||B|*.b", {{"B", {"*.b"}}}},                // an empty pattern drops its pair
        {"|*.x", {{"", {"*.x"}}}},
        {"Bars|*.a|", {{"Bars", {"*.a"}}}},
    };
    for (const Case& c : cases) {
        std::vector<DialogFilter> got = DialogFilter_Parse(c.filter);
        // Asserted rather than expected, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.expected.size()) << c.filter;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].description, c.expected[i].description) << c.filter;
            EXPECT_EQ(got[i].patterns, c.expected[i].patterns) << c.filter;
        }
    }
}

// Only the first pattern counts, and it must be "*." followed by a plain extension: "*.welk" gives
// "welk", while a wildcard, a second dot or a fixed name gives nothing.
TEST(DialogFilters, ExtensionOfAFilter) {
    const std::pair<DialogFilter, const char*> cases[] = {
        {{"T", {"*.txt"}}, "txt"}, {{"W", {"*.welk", "*.old"}}, "welk"}, {{"All", {"*.*"}}, ""},
        {{"Any", {"*"}}, ""},      {{"Q", {"*.t?t"}}, ""},                 {{"N", {"name.txt"}}, ""},
        {{"D", {"*.tar.gz"}}, ""}, {{"None", {}}, ""},
    };
    for (const auto& [filter, extension] : cases)
        EXPECT_EQ(DialogFilter_Extension(filter), extension) << filter.description;
}

// Takes the extension from the first pattern after the first bar, not from the description, so
// text without a bar gives none even if it ends in ".txt".
TEST(DialogFilters, DefaultExtensionFollowsTheFirstBar) {
    const std::pair<const char*, const char*> cases[] = {
        {"sky editor file(.welk)|*.welk", "welk"},
        {"Text files (.txt)|*.txt|All|*.*", "txt"},
        {"All|*.*", ""},
        {"no bar at all.txt", ""},
        {"Nothing|*", ""},
        {"Images|*.png;*.jpg", "png"},
        {"", ""},
    };
    for (const auto& [filter, extension] : cases) EXPECT_EQ(DialogFilter_DefaultExtension(filter), extension) << filter;
}

// The chosen extension is used first and the fallback only when that is empty. A name that already
// has an extension keeps it, and an empty name or one ending in a slash stays as it is.
TEST(DialogFilters, SaveNameGetsTheChosenExtension) {
    struct Case {
        const char* name;
        const char* chosen;
        const char* fallback;
        const char* result;
    };
    // A dot that starts the file name does not begin an extension, so ".hidden" gains ".txt"; a
    // dot at the end is used rather than doubled, so "sky." becomes "sky.welk".
    const Case cases[] = {
        {"/home/u/sky", "welk", "welk", "/home/u/sky.welk"},
        {"/home/u/sky.welk", "welk", "welk", "/home/u/sky.welk"},
        {"/home/u/sky.obj", "welk", "welk", "/home/u/sky.obj"},      // a typed extension stays
        {"/home/u/sky", "", "txt", "/home/u/sky.txt"},               // "All files" chosen
        {"/home/u/sky", "", "", "/home/u/sky"},
        {"/home/u/my.dir/sky", "welk", "", "/home/u/my.dir/sky.welk"},  // dots in folders do not count
        {"/home/u/.hidden", "txt", "", "/home/u/.hidden.txt"},
        {"/home/u/sky.", "welk", "", "/home/u/sky.welk"},
        {"", "welk", "", ""},
        {"/home/u/", "welk", "", "/home/u/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogFilter_AddExtension(c.name, c.chosen, c.fallback), c.result) << c.name;
}

// Each letter becomes a set of both its cases, while digits and wildcards stay. A set already in
// brackets is not expanded again.
TEST(DialogFilters, PatternsMatchAnyLetterCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"*.txt", "*.[tT][xX][tT]"}, {"*.*", "*.*"}, {"*.mp3", "*.[mM][pP]3"},
        {"*.[ch]", "*.[ch]"}, {"A?", "[aA]?"},
    };
    for (const auto& [pattern, folded] : cases) EXPECT_EQ(DialogFilter_CaseFoldPattern(pattern), folded);
}

TEST(ErrorForm, CopyAfterClearCopiesNothing) {
    ErrorFormState state("ERROR in\naction number 1");
    std::string copied;
    ASSERT_TRUE(state.TextToCopy(&copied));
    EXPECT_EQ(copied, "ERROR in\naction number 1");
    EXPECT_EQ(state.Shown(), "ERROR in\naction number 1");
    state.Clear();
    // A marker value, to show that a refused copy leaves the caller's string alone instead of
    // emptying it.
    copied = "untouched";
    EXPECT_FALSE(state.TextToCopy(&copied));
    EXPECT_EQ(copied, "untouched");
    // The cleared form shows a single blank, not an empty text.
    EXPECT_EQ(state.Shown(), " ");
}

}  // namespace KW_LOCAL
}  // namespace
