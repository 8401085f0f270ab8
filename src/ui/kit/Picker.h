// A pop-up menu of choices, each shown by its title and known by its id.
#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace qb::ui::kit {

class Picker : public QComboBox {
public:
    struct Choice {
        std::string title;
        std::string id;
    };

    // `name` is what a screen reader calls the menu.
    explicit Picker(const QString& name, QWidget* parent = nullptr);
    // Offers these choices in this order, keeping the selected id when it is still offered.
    void setChoices(const std::vector<Choice>& choices);
    // Selects the choice with this id; none when it is not offered.
    void select(const std::string& id);
    // The selected choice's id; empty when none is.
    std::string chosen() const;
    // Runs when the user picks a choice (not when select() changes it).
    void onPicked(std::function<void(const std::string& id)> action) { picked_ = std::move(action); }

private:
    std::function<void(const std::string&)> picked_;
};

}  // namespace qb::ui::kit
