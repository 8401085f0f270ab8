// Saved shortcut list; see SavedShortcutList.h.
#include "ui/settings/SavedShortcutList.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/query/SavedShortcut.h"
#include "ui/kit/Look.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

SavedShortcutList::SavedShortcutList(AppModel& model, const QString& emptyText, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("savedShortcuts");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    empty_ = new kit::Label(emptyText, kit::font(kit::Style::body), look::ThemeColor::mute, this);
    empty_->setObjectName("emptyText");
    empty_->setWrapping(true);
    card_ = new Card(this);
    card_->setObjectName("shortcutCard");
    layout->addWidget(empty_);
    layout->addWidget(card_);
    refresh();
}

void SavedShortcutList::refresh() {
    // The rows depend only on the web apps and the app hotkeys; every other change (a general
    // setting typed key by key, the banner) leaves them as they are.
    const QuillbayConfig& config = model_.config();
    if (seeded_ && config.apps == apps_ && config.hotkeys == hotkeys_) return;
    seeded_ = true;
    apps_ = config.apps;
    hotkeys_ = config.hotkeys;
    const std::vector<SavedShortcut> shortcuts = savedShortcuts(config);
    empty_->setVisible(shortcuts.empty());
    card_->setVisible(!shortcuts.empty());

    std::vector<std::string> order;
    std::map<std::string, ShortcutRow*> kept;
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const SavedShortcut& shortcut = shortcuts[i];
        if (kept.count(shortcut.id)) continue;  // ids are unique in a valid file; keep the first
        const int index = static_cast<int>(i);
        auto found = rows_.find(shortcut.id);
        ShortcutRow* row = nullptr;
        if (found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
            row->update(shortcut, index);
        } else {
            row = new ShortcutRow(model_, shortcut, index, card_);
        }
        kept.emplace(shortcut.id, row);
        order.push_back(shortcut.id);
    }
    // Rows whose id is gone: out of the layout now, deleted once the event that removed them
    // (perhaps their own button's click) has finished.
    for (auto& [id, row] : rows_) {
        card_->column()->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(kept);
    if (order != order_) {
        for (const std::string& id : order) card_->column()->removeWidget(rows_[id]);
        for (const std::string& id : order) {
            card_->column()->addWidget(rows_[id]);
            rows_[id]->show();
        }
        order_ = std::move(order);
    }
}

std::vector<ShortcutRow*> SavedShortcutList::rows() const {
    std::vector<ShortcutRow*> result;
    for (const std::string& id : order_) result.push_back(rows_.at(id));
    return result;
}

ShortcutRow* SavedShortcutList::row(const std::string& id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

}  // namespace qb::ui
