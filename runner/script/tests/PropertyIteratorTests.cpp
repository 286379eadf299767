/*
 * Checks which names a walk over an object's properties yields, both for the for-in built-ins and
 * for the debugger's listing. Objects are built by hand with the fixture, an iterator is run to
 * its end, and the collected names are compared with a list. Name lists are sorted first where a
 * case does not fix the order. The deletion case steps the built-ins itself, because it has to
 * change the object between two steps.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "script/ElementStore.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

using PropertyIteratorTest = ScriptObjectTest;

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> ForIn(ZUObjectBase* o) { return ScriptObjectTest::ForInNames(o); }

TEST_F(PropertyIteratorTest, ForInWalksPrototypesHidingShadowedNames) {
    ZUObjectBase* proto = Ordinary();
    // Attributes 7 include the enumerable bit and 6 leave it out, so "hidden" must not be yielded
    // even though nothing shadows it.
    proto->SetRealProperty("a", 1, 7);
    proto->SetRealProperty("b", 2, 7);
    proto->SetRealProperty("hidden", 3, 6);

    ZUObjectBase* own = Ordinary(proto);
    own->SetRealProperty("a", 10, 7);
    EXPECT_EQ(Sorted(ForIn(own)), (std::vector<std::string>{"a", "b"}));

    // The same value under the same name and attributes is still the object's alone: "a" once.
    ZUObjectBase* same = Ordinary(proto);
    same->SetRealProperty("a", 1, 7);
    EXPECT_EQ(Sorted(ForIn(same)), (std::vector<std::string>{"a", "b"}));

    // An own non-enumerable "a" hides the prototype's enumerable one.
    ZUObjectBase* shadowing = Ordinary(proto);
    shadowing->SetRealProperty("a", 10, 6);
    EXPECT_EQ(ForIn(shadowing), std::vector<std::string>{"b"});

    // undefined is a value and is yielded; an unset slot is no property.
    ZUObjectBase* o = Ordinary();
    const DynValue undefined = DynValue_Undefined();
    o->SetValueProperty("u", &undefined, 7);
    EXPECT_EQ(ForIn(o), std::vector<std::string>{"u"});
}

TEST_F(PropertyIteratorTest, ElementsComeBeforeTheProperties) {
    ZUObjectBase* array = Ordinary(nullptr, "Array");
    // Elements are not named properties of the array. They sit in a separate object whose slot
    // number is the index, and each slot's own flags decide whether a for-in yields it.
    ZUObjectBase* store = ZUObjectBase_Alloc(3, VALUE_UNDEFINED);
    for (int32_t i = 0; i < 3; ++i) store->m_pSlots[i] = Real(i, 7);
    array->m_pSlots[ELEMENT_STORE_SLOT] = JS_ObjectValue(store);
    array->SetRealProperty("extra", 1, 7);
    // Attributes 6 keep "length" out of the expected list, as for an array made by a script.
    array->SetRealProperty("length", 3, 6);
    EXPECT_EQ(ForIn(array), (std::vector<std::string>{"0", "1", "2", "extra"}));
}

TEST_F(PropertyIteratorTest, TheDebuggerListingShowsInternalNames) {
    ZUObjectBase* o = Ordinary();
    // Attributes 0, like the six internal properties that Ordinary adds. A for-in would yield none
    // of the seven names, while this listing must yield them all.
    o->SetRealProperty("quiet", 1, 0);
    PropertyIterator it;
    PropertyIterator_Init(&it, o, 0);
    it.internalNames = true;
    std::vector<std::string> names;
    DynValue name = JS_Unset();
    while (PropertyIterator_Next(&it, &name)) names.push_back(Text(name));
    DynValue_Free(&name);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"[[Class]]", "[[DefineOwnProperty]]", "[[Delete]]",
                                                       "[[Extensible]]", "[[GetOwnProperty]]", "[[Prototype]]",
                                                       "quiet"}));
}

TEST_F(PropertyIteratorTest, DeletingTheCurrentAndTheNextPropertyMidWalk) {
    ZUObjectBase* o = Ordinary();
    const char* const all[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};
    for (const char* n : all) o->SetRealProperty(n, 1, 7);

    // The walk's order, then a walk that deletes the current and the next name at the third step.
    const std::vector<std::string> order = ForIn(o);
    // Fatal on a mismatch, because the steps below index order[2] and order[3].
    ASSERT_EQ(order.size(), std::size(all));
    DynValue iterator = JS_Unset();
    PropertyIterator_NewForIn(&iterator, o);
    std::vector<std::string> seen;
    DynValue name = JS_Unset();
    DynValue deleted = JS_Unset();
    for (;;) {
        JS_ForInIteratorGetNext(&name, nullptr, nullptr, 1, &iterator);
        // The end of the walk is reported as an undefined name, not through a return value.
        if (name.Kind() == VALUE_UNDEFINED) break;
        seen.push_back(Text(name));
        if (seen.size() == 3) {
            // order[2] has just been recorded, so its deletion must not disturb the walk. order[3]
            // has not been reached yet and must no longer be yielded.
            JS_Delete(o, &deleted, order[2].c_str(), false);
            JS_Delete(o, &deleted, order[3].c_str(), false);
            // Entries released to the pool are taken again by new properties.
            o->SetRealProperty("added", 1, 7);
        }
    }
    JS_ForInIteratorDelete(nullptr, nullptr, nullptr, 1, &iterator);
    std::vector<std::string> expected = order;
    // Seven of the eight names are left. "added" is not expected either, although it was created
    // while the walk was running.
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(seen, expected);
}

TEST_F(PropertyIteratorTest, TheForInBuiltInsNeedTheIteratorOnTop) {
    TestExitGuard guard;
    DynValue notIterator = DynValue_Real(1);
    DynValue result = JS_Unset();
    // A plain number where the iterator belongs must end the run with exit code 1, which CatchExit
    // hands back.
    EXPECT_EQ(CatchExit([&] { JS_ForInIteratorGetNext(&result, nullptr, nullptr, 1, &notIterator); }), 1);
    EXPECT_NE(guard.MainText().find(
                  "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point"),
              std::string::npos);
    DynValue undefined = DynValue_Undefined();
    JS_ForInIteratorDelete(nullptr, nullptr, nullptr, 1, &undefined);  // a for-in over undefined made none
}

}  // namespace KW_LOCAL
}  // namespace
