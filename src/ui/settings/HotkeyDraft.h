// A titled chord field with a live key-cap preview. Typing changes only the field; Return hands
// the trimmed text to the commit action (also when unchanged). The field starts from the stored
// value; a later change of that value moves only the placeholder. A warning (the desktop holds
// the chord) shows under the field while one is set; a refused commit puts the chord in force
// back into the field and shows the refusal right under it. The preview sits in a column of its
// own right of the field, at least minimumPreviewWidth wide and always wide enough for its caps;
// the rows of a tab share one width, so their fields line up.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace qb::ui::kit {
class Label;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class KeycapRow;
class StatusLine;
class HotkeyDraft : public QWidget {
public:
    // `onCommit` stores the text and answers why it was refused, or nothing once it is stored.
    using Commit = std::function<std::optional<std::string>(const std::string& text)>;
    HotkeyDraft(const QString& title, const std::string& value, int titleWidth, Commit onCommit,
                QWidget* parent = nullptr);
    void setValue(const std::string& value);
    // Empty hides the line.
    void setWarning(const QString& text);
    kit::TextField* field() const { return field_; }
    kit::Label* warning() const { return warning_; }
    KeycapRow* preview() const { return preview_; }
    StatusLine* refusal() const { return refusal_; }

    static constexpr int minimumPreviewWidth = 124;
    // The width the preview's caps need now; 0 without a preview.
    int previewWidth() const;
    // The preview column's width: `width`, but never less than the minimum.
    void setPreviewWidth(int width);
    // Runs after each change of the preview (the typed chord).
    std::function<void()> onPreviewChanged;

private:
    void showPreview();
    void commit();
    kit::TextField* field_;
    QWidget* previewColumn_;
    QWidget* warningLine_;
    kit::Label* warning_;
    KeycapRow* preview_;
    StatusLine* refusal_;
    std::string value_;
    Commit onCommit_;
};

}  // namespace qb::ui
