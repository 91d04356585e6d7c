/*
 * Starts a listener enabled, unregistered and unpaused, with its kind and key.
 */
#include "engine/core/EventListener.h"

namespace eng {

EventListener::EventListener(Type type, std::string key) : m_type(type), m_key(std::move(key)) {}

EventListener::~EventListener() = default;

} // namespace eng
