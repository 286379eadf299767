// A save area and a bundle area in a fresh folder under /tmp for the test's life.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "storage/LoadSave.h"

namespace net_test {

class TempAreas {
public:
    TempAreas() {
        char folder[] = "/tmp/net_areas_XXXXXX";
        if (::mkdtemp(folder) != nullptr) root_ = folder;
        EXPECT_EQ(std::system(("mkdir -p '" + root_ + "/save' '" + root_ + "/bundle'").c_str()), 0);
        LoadSave_SetSaveFolder(Save().c_str());
        LoadSave_SetBundleFolder(Bundle().c_str());
        LoadSave_ResetAreas();
    }
    ~TempAreas() {
        LoadSave_SetSaveFolder(nullptr);
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
        if (!root_.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
        }
    }
    TempAreas(const TempAreas&) = delete;
    TempAreas& operator=(const TempAreas&) = delete;

    std::string Root() const { return root_; }
    std::string Save() const { return root_ + "/save"; }
    std::string Bundle() const { return root_ + "/bundle"; }

private:
    std::string root_;
};

}  // namespace net_test
