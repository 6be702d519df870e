// A single-line edit that turns every typed lower-case letter a..z into its capital.
#pragma once

#include <QLineEdit>

namespace ui {

class UiUpperEdit : public QLineEdit {
public:
    explicit UiUpperEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Handles one typed character; false leaves it to the plain edit behaviour.
    bool TypeChar(unsigned ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui
