// The theme's building blocks: the button in its three kinds, the status line, the card, the
// logo and its badge, the template mark of the tray, and the tile and layout glyphs. All colours
// come from the theme palette of the widget's appearance.
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <string>

#include "core/look/ThemeGeometry.h"
#include "core/tile/TileSlot.h"

class QPainter;
class QVBoxLayout;

namespace qb::ui {

using look::ButtonKind;

class ThemeButton : public QPushButton {
public:
    ThemeButton(const QString& text, ButtonKind kind, QWidget* parent = nullptr);
    ButtonKind kind() const { return kind_; }
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonKind kind_;
    bool hovered_ = false;
};

class StatusLine : public QWidget {
public:
    enum class Kind { ok, err, warn };
    StatusLine(Kind kind, const std::string& text, const std::optional<std::string>& detail = std::nullopt, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    void set(Kind kind, const std::string& text, const std::optional<std::string>& detail = std::nullopt);
    QLabel* textLabel() const { return text_; }
    QLabel* detailLabel() const { return detail_; }
    static look::ThemeColor color(Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    Kind kind_;
    QLabel* text_;
    QLabel* detail_;
};

// A panel-filled rounded card (radius 12) with a hairline, as tall as its content; adds no
// padding of its own, but keeps its content inside the hairline.
class Card : public QFrame {
public:
    explicit Card(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

    // Paints a card row's bottom rule: the row itself when it is not in a card or not its
    // last shown row. The card's rounded hairline is the last row's rule; a straight one there
    // would run out past the rounded corners.
    static void paintRowRule(QPainter& painter, const QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Rows came, went or moved: which one is last may have changed.
    bool event(QEvent* event) override;

private:
    QVBoxLayout* column_;
};

// The three-tile logo in the theme palette, `size` pixels square; monochrome draws all three in
// the text colour.
class LogoView : public QWidget {
public:
    LogoView(double size, bool monochrome, QWidget* parent = nullptr);
    void setMonochrome(bool monochrome);
    bool monochrome() const { return monochrome_; }
    // The one colour of the monochrome logo; invalid: the text colour.
    void setMonoColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    bool monochrome_;
    QColor monoColor_;
};

class LogoBadge : public QWidget {
public:
    explicit LogoBadge(double side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
};

// The 18 x 18 mark drawn in one colour (a template for the tray to tint), at `scale`. With a
// `rim`, the tiles are a point smaller and that colour runs round them and fills the gaps
// between them, so the mark reads on panels of either brightness.
QImage templateMark(const QColor& color, double scale = 1.0, std::optional<QColor> rim = std::nullopt);

// A 28 x 18 miniature screen with the slot's share in green; named after the slot.
class TileGlyph : public QWidget {
public:
    explicit TileGlyph(TileSlot slot, QWidget* parent = nullptr);
    TileSlot slot() const { return slot_; }
    void setSlot(TileSlot slot);
    QSize sizeHint() const override { return {28, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileSlot slot_;
};

class LayoutGlyph : public QWidget {
public:
    LayoutGlyph(int number, look::ThemeColor tint, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    look::ThemeColor tint_;
};

// A label of outside text: plain text, never markup.
QLabel* plainLabel(const std::string& text, QWidget* parent = nullptr);
// A 1-pixel rule in the hairline colour.
QWidget* hairline(QWidget* parent = nullptr);

}  // namespace qb::ui
