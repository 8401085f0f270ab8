// Every saved web app and app hotkey, one row each in a card, or the empty text. Rows are keyed
// by their id and updated in place when the configuration changes.
//
// A configuration can hold hundreds of rows, so the list opens with the rows a screen can show
// and builds the others in small batches once the window has painted (sooner for any part
// scrolled into view). Until then a blank stand-in of their height keeps the scroll range.
// Asking for the rows builds them all.
#pragma once

#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "core/config/QuillbayConfig.h"
#include "core/hotkey/HotkeyChord.h"
#include "core/query/SavedShortcut.h"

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
    // The rows in order, every one built.
    std::vector<ShortcutRow*> rows();
    ShortcutRow* row(const std::string& id);
    // How many rows, counted from the top, exist so far; the rest are still to be built.
    std::size_t builtRows() const { return built_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Pending;
    // Builds rows until `count` of them, from the top, exist.
    void buildUpTo(std::size_t count);
    void buildBatch();
    // Asks for the rows down to `y` pixels into the stand-in, ahead of the batches.
    void wantDownTo(int y);
    void sizePending();

    AppModel& model_;
    kit::Label* empty_;
    Card* card_;
    Pending* pending_;
    QTimer builder_;
    std::map<std::string, ShortcutRow*> rows_;
    bool seeded_ = false;
    std::vector<WebAppRecord> apps_;
    std::vector<NativeHotkey> hotkeys_;
    std::vector<HotkeyChord> held_;
    // What the rows show, in order, one per id; the first `built_` have their row.
    std::vector<SavedShortcut> shortcuts_;
    std::vector<int> indices_;
    std::vector<std::string> order_;  // the ids of the built rows, as laid out
    std::size_t built_ = 0;
    std::size_t wanted_ = 0;
    int rowHeight_ = 0;
};

}  // namespace qb::ui
