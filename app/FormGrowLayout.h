// Lets the controls of a form take what its frame gives beyond the design size: each control
// grows and moves by its share of the extra width and height, never below its design geometry.
// The form may be resized after it was first shown, so the shares are applied on every resize.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class FormGrowLayout : public QObject {
public:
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
