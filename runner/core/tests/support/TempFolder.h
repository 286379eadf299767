// A test's own temporary folder: made fresh under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once
#include <string>
#include <string_view>

namespace kwtest {

class TempFolder {
public:
    // Whether the folder stays when the object goes.
    enum class Keep {
        Never,
        // Kept when the environment sets KW_KEEP_TEST_FILES, for looking at a failed run.
        WhenAsked,
    };

    // Makes <temporary folder>/<prefix>XXXXXX (mkdtemp, readable only by the user); throws
    // std::system_error when it cannot, which fails the test that asked for it.
    explicit TempFolder(std::string_view prefix, Keep keep = Keep::Never);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // The name `inside` within the folder.
    std::string Path(std::string_view inside) const;

private:
    std::string m_Path;
    Keep m_Keep;
};

}  // namespace kwtest
