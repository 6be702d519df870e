// Lets the controls of a form take what its frame gives beyond the design size: each control
// grows and moves by its share of the extra width and height, never below its design geometry.
// The form may be resized after it was first shown, so the shares are applied on every resize.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace ui {
class UiDialog;
}

class FormGrowLayout : public QObject {
public:
    // The shares of one control of a dialog, as Add takes them.
    struct Share {
        int id;
        double across, down, right = 0, lower = 0;
    };
    // The layout of a dialog whose design keeps the margin left of control top also right of the
    // groups and below control bottom; null when the dialog or either control is missing.
    static FormGrowLayout* ForDialog(ui::UiDialog& form, int top, int bottom, std::function<void()> resized,
                                     std::initializer_list<Share> shares);

    // Owned by form; resized runs after every change.
    FormGrowLayout(QWidget* form, QSize design, std::function<void()> resized);

    // Shares of the extra width (grow across, move right) and height (grow down, move down).
    void Add(QWidget* control, double across, double down, double right = 0, double lower = 0);
    void Apply();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        double across, down, right, lower;
    };
    QWidget* form_;
    QSize design_;
    std::function<void()> resized_;
    std::vector<Entry> entries_;
};
