// Bookkeeping shared by the dialog implementations: modeless answers by handle.
#pragma once
#include <cstdint>
#include <map>

#include "platform/dialogs/Dialogs.h"

class ModelessAnswers {
public:
    // A new handle for a dialog still open.
    int32_t Open() {
        int32_t handle = ++m_Last;
        m_Pending[handle];
        return handle;
    }
    // A new handle whose answer is already there.
    int32_t OpenAnswered(const ModelessAnswer& answer) {
        int32_t handle = Open();
        Answer(handle, answer);
        return handle;
    }
    void Answer(int32_t handle, const ModelessAnswer& answer) {
        auto it = m_Pending.find(handle);
        if (it == m_Pending.end()) return;
        it->second.answered = true;
        it->second.answer = answer;
    }
    bool Take(int32_t handle, ModelessAnswer* answer) {
        auto it = m_Pending.find(handle);
        if (it == m_Pending.end() || !it->second.answered) return false;
        if (answer != nullptr) *answer = it->second.answer;
        m_Pending.erase(it);
        return true;
    }

    void Forget(int32_t handle) { m_Pending.erase(handle); }

private:
    struct Entry {
        bool answered = false;
        ModelessAnswer answer;
    };
    int32_t m_Last = 0;
    std::map<int32_t, Entry> m_Pending;
};
