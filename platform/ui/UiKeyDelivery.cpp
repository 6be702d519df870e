#include "platform/ui/UiKeyDelivery.h"

#include <cstdint>

namespace ui {

namespace {

// UI thread only: key events are delivered there.
std::uintptr_t deliveries = 0;
const void* current = nullptr;

} // namespace

const void* UiKeyDelivery::Token() {
    return current;
}

UiKeyDelivery::Scope::Scope() : outer_(current) {
    current = reinterpret_cast<const void*>(++deliveries);
}

UiKeyDelivery::Scope::~Scope() {
    current = outer_;
}

} // namespace ui
