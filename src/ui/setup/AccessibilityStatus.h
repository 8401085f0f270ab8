// Window access under the setup's window-access step: a green check with "Window access is on",
// or a grey dot with "Window access is off".
#pragma once

#include <QWidget>

namespace qb::ui::kit {
class Label;
}

namespace qb::ui {

class AccessibilityStatus : public QWidget {
public:
    explicit AccessibilityStatus(QWidget* parent = nullptr);
    void setOn(bool on);
    bool on() const { return on_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    kit::Label* label_;
};

}  // namespace qb::ui
