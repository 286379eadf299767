// A save area and a bundle area in a fresh temporary folder for the test's life.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "storage/LoadSave.h"

namespace net_test {

class TempAreas {
public:
    // The folders must exist before they are set, and the reset comes last so that the areas start
    // from the new paths.
    TempAreas() {
        std::filesystem::create_directory(Save());
        std::filesystem::create_directory(Bundle());
        LoadSave_SetSaveFolder(Save().c_str());
        LoadSave_SetBundleFolder(Bundle().c_str());
        LoadSave_ResetAreas();
    }
    // This body runs before root_ is destroyed, so the storage code lets go of both folders while
    // they still exist.
    ~TempAreas() {
        LoadSave_SetSaveFolder(nullptr);
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
    }
    // A copy's destructor would unset the folders while the original still needs them.
    TempAreas(const TempAreas&) = delete;
    TempAreas& operator=(const TempAreas&) = delete;

    std::string Root() const { return root_.Path(); }
    std::string Save() const { return root_.Path("save"); }
    std::string Bundle() const { return root_.Path("bundle"); }

private:
    kwtest::TempFolder root_{"net_areas_"};
};

}  // namespace net_test
