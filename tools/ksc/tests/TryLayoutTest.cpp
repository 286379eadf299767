// KscTryLayout: what the bytecode check relies on to find a try's handlers. Each @@try_hook@@
// call has its two targets pushed as constants right before it (the finally target, then the
// catch target: "push.i <label>" or "push.e -1", each followed by "conv.i.v") and is followed by
// "popz.v"; each target names a label of the code.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "tools/ksc/Ksc.h"

namespace {
namespace KW_LOCAL {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find_first_not_of(' ')));
    return lines;
}

// The target a hook's argument names: a label, or "" for -1; "?" when it is not a constant.
std::string Target(const std::string& push, const std::string& conv) {
    if (conv != "conv.i.v") return "?";
    if (push == "push.e -1") return "";
    return push.rfind("push.i ", 0) == 0 ? push.substr(7) : "?";
}

TEST(KscTryLayout, HooksPushTheirTargetsAsConstants) {
    const char* const shapes[] = {
        "try { f() } catch (e) { g() }",
        "try { f() } finally { g() }",
        "try { f() } catch (e) { g() } finally { h() }",
        "switch (k) { case 1: try { f() } catch (e) { g() } break }",
        "repeat (3) { try { f() } catch (e) { break } }",
        "for (i = 0; i < 3; i++) { try { continue } finally { g() } }",
        "with (all) { try { f() } catch (e) { return e } finally { exit } }",
        "try { try { f() } catch (e) { throw e } finally { g() } } catch (e) { h() }",
    };
    ksc::Names names;
    for (const char* shape : shapes) {
        ksc::Compiled compiled;
        std::string error;
        ASSERT_TRUE(ksc::Compile(shape, names, &compiled, &error)) << shape << ": " << error;
        const std::vector<std::string> lines = Lines(compiled.assembly);
        std::set<std::string> labels;
        for (const std::string& line : lines)
            if (line.back() == ':') labels.insert(line.substr(0, line.size() - 1));
        int hooks = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "call.i @@try_hook@@ [2]") continue;
            ++hooks;
            ASSERT_GE(i, 4u) << shape;
            ASSERT_LT(i + 1, lines.size()) << shape;
            EXPECT_EQ(lines[i + 1], "popz.v") << shape;
            const std::string finallyTarget = Target(lines[i - 4], lines[i - 3]);
            const std::string catchTarget = Target(lines[i - 2], lines[i - 1]);
            for (const std::string& target : {finallyTarget, catchTarget}) {
                EXPECT_NE(target, "?") << shape << " at line " << i;
                if (!target.empty() && target != "?") {
                    EXPECT_TRUE(labels.count(target)) << shape << ": " << target;
                }
            }
            EXPECT_FALSE(finallyTarget.empty() && catchTarget.empty()) << shape;
        }
        EXPECT_GT(hooks, 0) << shape;
    }
}

}  // namespace KW_LOCAL
}  // namespace
