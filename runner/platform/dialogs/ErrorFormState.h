// What the error form's Copy and Clear buttons act on: the report's text until Clear drops it.
#pragma once
#include <string>

class ErrorFormState {
public:
    explicit ErrorFormState(std::string text) : m_Text(std::move(text)), m_HasText(true) {}
    // The text Copy puts on the clipboard; false once cleared (Copy then does nothing).
    bool TextToCopy(std::string* text) const {
        if (!m_HasText) return false;
        *text = m_Text;
        return true;
    }
    void Clear() {
        m_Text.clear();
        m_HasText = false;
    }
    // What the form's text box shows: the text, or a single blank after Clear.
    std::string Shown() const { return m_HasText ? m_Text : std::string(" "); }

private:
    std::string m_Text;
    bool m_HasText;
};
