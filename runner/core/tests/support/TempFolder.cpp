/*
 * Makes a uniquely named folder in the constructor and removes it with its contents in the
 * destructor, unless the caller and the environment both ask to keep it.
 */
#include "core/tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kwtest {

TempFolder::TempFolder(std::string_view prefix, Keep keep) : m_Keep(keep) {
    // mkdtemp replaces the six X's in place, so afterwards pattern holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make the temporary folder " + pattern);
    m_Path = pattern;
}

TempFolder::~TempFolder() {
    if (m_Keep == Keep::WhenAsked && std::getenv("KW_KEEP_TEST_FILES") != nullptr) return;
    // With an error_code remove_all reports a failed removal without throwing, since an exception
    // must not leave a destructor. The failure is reported to the test instead.
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
    if (error) ADD_FAILURE() << "cannot remove " << m_Path << ": " << error.message();
}

std::string TempFolder::Path(std::string_view inside) const {
    std::string path = m_Path;
    path += '/';
    path += inside;
    return path;
}

}  // namespace kwtest
