// A selectable card of the Tiling tab: a sketch of the window style, a radio mark with the
// title, and the detail; outlined green while selected.
#pragma once

#include <QAbstractButton>

namespace qb::ui::kit {
class Label;
}

namespace qb::ui {

class WindowStyleCard : public QAbstractButton {
public:
    WindowStyleCard(bool slim, const QString& title, const QString& detail, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    class Mark;
    Mark* mark_;
};

}  // namespace qb::ui
