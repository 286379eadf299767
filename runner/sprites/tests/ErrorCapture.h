// Run-time error reports collected while a test runs, instead of shown.
#pragma once
#include <string>
#include <vector>

#include "core/RuntimeError.h"

class ErrorCapture {
public:
    ErrorCapture() : m_Previous(Runtime_SetErrorReporter(Capture)) { Messages().clear(); }
    ~ErrorCapture() { Runtime_SetErrorReporter(m_Previous); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // The messages reported since the capture began, in order.
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Capture(const char* message, bool) { Messages().push_back(message != nullptr ? message : ""); }
    RuntimeErrorReporter m_Previous;
};
