// A status line: a dot in the kind's colour, the text and an optional caption below, on a
// tinted rounded box.
#pragma once

#include <QWidget>

#include <string>

namespace qb::ui::kit {

class Label;

class StatusLine : public QWidget {
public:
    enum class Kind { ok, err, warn };
    explicit StatusLine(QWidget* parent = nullptr);
    void set(Kind kind, const std::string& text, const std::string& detail = "");
    Kind kind() const { return kind_; }
    QString text() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_ = Kind::ok;
    Label* text_;
    Label* detail_;
};

}  // namespace qb::ui::kit
