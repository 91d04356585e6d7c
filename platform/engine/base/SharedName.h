// A file name kept once for the whole process.
//
// A scene's layout names the same few image files from hundreds of nodes. Each node holding its
// own copy of the name costs a heap block to make and another to free; a `SharedName` holds a
// pointer to the one copy every holder of that name shares. Copies are kept until the process
// ends, so only names of files and sprite frames belong here (a game names a bounded set), not
// text that varies without end. Safe to make and read on any thread.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class SharedName {
  public:
    SharedName() = default;
    SharedName(std::string_view name) : m_name(&keep(name)) {}
    SharedName(const char* name) : m_name(&keep(name ? std::string_view(name) : std::string_view())) {}
    SharedName(const std::string& name) : m_name(&keep(name)) {}
    SharedName& operator=(std::string_view name) {
        m_name = &keep(name);
        return *this;
    }
    SharedName& operator=(const char* name) { return *this = name ? std::string_view(name) : std::string_view(); }
    SharedName& operator=(const std::string& name) { return *this = std::string_view(name); }

    const std::string& str() const { return *m_name; }
    operator const std::string&() const { return *m_name; }
    const char* c_str() const { return m_name->c_str(); }
    bool empty() const { return m_name->empty(); }

    friend bool operator==(const SharedName& a, const SharedName& b) { return a.m_name == b.m_name; }
    friend bool operator!=(const SharedName& a, const SharedName& b) { return a.m_name != b.m_name; }
    friend bool operator==(const SharedName& a, const std::string& b) { return *a.m_name == b; }
    friend bool operator!=(const SharedName& a, const std::string& b) { return *a.m_name != b; }
    friend bool operator==(const std::string& a, const SharedName& b) { return a == *b.m_name; }
    friend bool operator!=(const std::string& a, const SharedName& b) { return a != *b.m_name; }
    friend bool operator==(const SharedName& a, const char* b) { return *a.m_name == (b ? b : ""); }
    friend bool operator!=(const SharedName& a, const char* b) { return !(a == b); }

    // The one copy of `name` (the same object for equal names, for the life of the process).
    static const std::string& keep(std::string_view name);

  private:
    const std::string* m_name = &keep(std::string_view());
};

} // namespace eng
