// A rounded-border text field in the field colour, in the body font (monospaced on request).
#pragma once

#include <QLineEdit>

namespace qb::ui::kit {

class TextField : public QLineEdit {
public:
    TextField(const QString& placeholder, bool monospaced, QWidget* parent = nullptr);
    // Sets the text only when it differs, so the cursor of a field being typed in stays put.
    void show(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qb::ui::kit
