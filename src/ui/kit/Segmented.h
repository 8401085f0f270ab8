// A segmented picker: one checkable segment per title, exactly one selected.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace qb::ui::kit {

class Segmented : public QWidget {
public:
    Segmented(const QStringList& titles, QWidget* parent = nullptr);
    void setSelected(int index);
    int selected() const;
    // Runs when the user picks a segment (not when setSelected changes it).
    void onPicked(std::function<void(int)> action) { picked_ = std::move(action); }
    QAbstractButton* segment(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* group_;
    std::function<void(int)> picked_;
};

}  // namespace qb::ui::kit
