// Every saved web app and app hotkey, one row each in a card, or the empty text. Rows are keyed
// by their id and updated in place when the configuration changes.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "core/config/QuillbayConfig.h"

class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
}  // namespace qb::ui::kit

namespace qb::ui {

class Card;
class ShortcutRow;

class SavedShortcutList : public QWidget {
public:
    SavedShortcutList(AppModel& model, const QString& emptyText, QWidget* parent = nullptr);
    void refresh();
    // The rows in order.
    std::vector<ShortcutRow*> rows() const;
    ShortcutRow* row(const std::string& id) const;

private:
    AppModel& model_;
    kit::Label* empty_;
    Card* card_;
    std::map<std::string, ShortcutRow*> rows_;
    bool seeded_ = false;
    std::vector<WebAppRecord> apps_;
    std::vector<NativeHotkey> hotkeys_;
    std::vector<std::string> order_;
};

}  // namespace qb::ui
