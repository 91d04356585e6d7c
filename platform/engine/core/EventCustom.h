// A named event with an untyped user-data pointer (a C string, a Value, an object or null).
// The pointer is only borrowed: it must stay valid for the dispatch, nobody frees it.
#pragma once

#include "engine/core/Event.h"

#include <string>

namespace eng {

class EventCustom : public Event {
  public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), m_name(std::move(name)), m_userData(userData) {}

    const std::string& getEventName() const { return m_name; }
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }

  private:
    std::string m_name;
    void* m_userData;
};

} // namespace eng
