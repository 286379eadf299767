/*
 * Gathers the objects the room's instances use, with their ancestors, and turns those of their
 * event codes that are placeholders into entry names.
 */
#include "welkinor/link/tests/RoomEvents.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/datafile/welkinor/WelkinorManifest.h"
#include "welkinor/link/UnbuiltCode.h"

std::vector<std::string> Room0_UnbuiltEvents() {
    kwpack::Manifest manifest;
    std::string error;
    EXPECT_TRUE(kwpack::Manifest_Load(WELKINOR_RESOURCES "/manifest.txt", &manifest, &error)) << error;
    const std::vector<std::string> names = kwpack::Manifest_CodeNames(manifest);
    std::set<int32_t> placed;
    for (const kwpack::ManifestInstance& instance : manifest.room.instances) {
        // Climbing the parent chain brings in events held by ancestors; an index outside the
        // object table, such as a negative parent, ends the climb.
        for (int32_t o = instance.object; o >= 0 && o < static_cast<int32_t>(manifest.objects.size());
             o = manifest.objects[static_cast<size_t>(o)].parent) {
            placed.insert(o);
        }
    }
    // The ordered set lists a code shared by several events once and yields the codes in rising
    // order.
    std::set<int32_t> entries;
    for (int32_t o : placed) {
        for (size_t e = 0; e < manifest.objects[static_cast<size_t>(o)].events.size(); ++e) {
            const int32_t code = kwpack::Manifest_EventCode(manifest, o, e);
            if (UnbuiltCode_IsPlaceholder(code)) entries.insert(code);
        }
    }
    std::vector<std::string> unbuilt;
    for (int32_t code : entries) unbuilt.push_back(names[static_cast<size_t>(code)]);
    return unbuilt;
}
