// Pop-up menu of choices; see Picker.h.
#include "ui/kit/Picker.h"

#include "ui/kit/Look.h"

namespace qb::ui::kit {

// Wraps a combo box so that callers deal in ids while Qt keeps the indexes. The id is stored as
// each item's data, and both selection and the pick callback go through it.
Picker::Picker(const QString& name, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(name);
    setFont(kit::font(Style::body));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (picked_) picked_(str(itemData(index).toString()));
    });
}

void Picker::setChoices(const std::vector<Choice>& choices) {
    // Read before clear(), which drops the selection.
    const std::string kept = chosen();
    clear();
    for (const Choice& choice : choices) addItem(qs(choice.title), qs(choice.id));
    // Adding the first item to an empty combo box selects it; this restores the kept id, or index
    // -1 when findData finds none.
    select(kept);
}

void Picker::select(const std::string& id) { setCurrentIndex(findData(qs(id))); }

std::string Picker::chosen() const { return currentIndex() < 0 ? std::string() : str(currentData().toString()); }

}  // namespace qb::ui::kit
