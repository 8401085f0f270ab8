// A card: its content stacked without gaps on the panel colour, in a rounded outline. It adds no
// padding of its own.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qb::ui::kit {

class Card : public QWidget {
public:
    explicit Card(QWidget* parent = nullptr);
    QVBoxLayout* stack() const { return stack_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* stack_;
};

}  // namespace qb::ui::kit
