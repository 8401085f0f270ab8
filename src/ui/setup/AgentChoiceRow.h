// One choice of the agent list: a radio mark, the command's file name and where it was found;
// or "Custom command". A plain button: pressing it selects the choice.
#pragma once

#include <QAbstractButton>

namespace qb::ui::kit {
class Label;
}

namespace qb::ui {

class AgentChoiceRow : public QAbstractButton {
public:
    // `found` empty: the custom row.
    AgentChoiceRow(const QString& title, const QString& found, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
    class Radio;
    Radio* radio_;
};

}  // namespace qb::ui
