// A titled chord field with a live key-cap preview. Typing changes only the field; Return hands
// the trimmed text to the commit action (also when unchanged). The field starts from the stored
// value; a later change of that value moves only the placeholder. A warning (the desktop holds
// the chord) shows under the field while one is set.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace qb::ui::kit {
class Label;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class KeycapRow;
class HotkeyDraft : public QWidget {
public:
    HotkeyDraft(const QString& title, const std::string& value, int titleWidth,
                std::function<void(const std::string&)> onCommit, QWidget* parent = nullptr);
    void setValue(const std::string& value);
    // Empty hides the line.
    void setWarning(const QString& text);
    kit::TextField* field() const { return field_; }
    kit::Label* warning() const { return warning_; }
    KeycapRow* preview() const { return preview_; }

private:
    void showPreview();
    kit::TextField* field_;
    QWidget* warningLine_;
    kit::Label* warning_;
    KeycapRow* preview_;
    std::function<void(const std::string&)> onCommit_;
};

}  // namespace qb::ui
