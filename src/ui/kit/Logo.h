// The three-tile logo: a green column beside a blue and a violet square, in a square of `side`.
#pragma once

#include <QWidget>

namespace qb::ui::kit {

class Logo : public QWidget {
public:
    explicit Logo(double side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
};

}  // namespace qb::ui::kit
