// Tells one delivery of a key press or release from another. A key that a control ignores
// travels on to its parents as the same delivery, so a key hook that watches several widgets
// (UiDialog) tells a new key from one passing through by the delivery's token. Qt reuses the
// memory of its key events, so the event's address cannot tell them apart.
#pragma once

namespace ui {

class UiKeyDelivery {
public:
    // The token of the delivery under way; a delivery started while another is under way has
    // its own until it is done. Null outside one.
    static const void* Token();

    // Marks one delivery for its lifetime (UiApp's application object makes one per key event).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const void* outer_;
    };
};

} // namespace ui
