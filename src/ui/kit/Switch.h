// An on/off switch with its title on the left; a click or Space toggles it. The title may be
// hidden (the Agents tab's switch), then it is only the accessible name.
#pragma once

#include <QAbstractButton>

namespace qb::ui::kit {

class Switch : public QAbstractButton {
public:
    explicit Switch(const QString& title, QWidget* parent = nullptr);
    void setTitleHidden(bool hidden);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool titleHidden_ = false;
};

}  // namespace qb::ui::kit
