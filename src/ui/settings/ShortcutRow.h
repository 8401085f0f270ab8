// One saved web app or app hotkey: its mark, name, detail, chord and tile, the actions (open,
// rebind with Return, edit, remove after a confirmation) and the editor. Updated in place while
// its id stays the same, so an open editor and the chord field survive changes elsewhere.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "core/query/SavedShortcut.h"

class QHBoxLayout;
class QMessageBox;

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class KeycapRow;
class SavedAppMark;
class ThemeButton;
class TileGlyph;

class ShortcutRow : public QWidget {
public:
    ShortcutRow(AppModel& model, const SavedShortcut& row, int index, QWidget* parent = nullptr);
    void update(const SavedShortcut& row, int index);
    const SavedShortcut& row() const { return row_; }
    bool editing() const;
    // The open confirmation, while it shows.
    QMessageBox* confirmation() const { return confirm_; }
    // The line saying who holds the row's chord (the desktop, or another Quillbay); none until
    // it first shows.
    kit::Label* heldWarning() const { return held_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showRow();
    void showMark();
    void showHeld();
    void makeEditor();
    void toggleEditor();
    void askRemove();
    void save();

    AppModel& model_;
    SavedShortcut row_;
    int index_ = 0;
    bool seeded_ = false;

    QHBoxLayout* summary_;
    SavedAppMark* mark_ = nullptr;
    std::vector<std::string> markIcon_;  // the icon files the mark was made from
    std::string markName_;
    int markIndex_ = -1;
    kit::Label* name_;
    kit::Label* detail_;
    KeycapRow* keycaps_;
    kit::Label* noHotkey_;
    kit::Label* held_ = nullptr;  // made when the chord is first found held
    std::string shownHeld_;  // the line's text, empty while hidden
    TileGlyph* tile_;
    kit::TextField* hotkeyField_;
    QWidget* editor_ = nullptr;  // made on the first "Edit"
    kit::TextField* draftName_ = nullptr;
    kit::TextField* draftDetail_ = nullptr;
    kit::TextField* draftTile_ = nullptr;
    QMessageBox* confirm_ = nullptr;
};

}  // namespace qb::ui
