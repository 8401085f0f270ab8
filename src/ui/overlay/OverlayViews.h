// The views of the arrange layer's surfaces, drawn dark whatever the app's appearance: the
// panel card listing the layer's keys (TileHud), the one-line notice toast, the agent toast and
// a window ring. The toasts and the card read the overlay's published state and are told to
// refresh when it changes; each reports the region it covers, so a window without a compositor
// can be shaped to it.
#pragma once

#include <QRegion>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/tile/ResolvedTileChord.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace qb {
class TileOverlay;
}

namespace qb::ui {


// The published state a view reads; null parts read as empty.
struct OverlayModel {
    const TileOverlay* overlay = nullptr;
    // The configured agent chord text; empty when the agent hot key is off.
    std::function<std::string()> agentChord;
};

class OverlayView : public QWidget {
public:
    using QWidget::QWidget;
    // Reads the published state again.
    virtual void refresh() = 0;
    // The part of the view's window that is drawn, in the view's coordinates.
    virtual QRegion shape() const = 0;
};

// The material of the dark surfaces: black at `alpha` over it gives their fill.
QColor overlayFill(double alpha);

class TileHud : public OverlayView {
public:
    static constexpr double radius = 18;
    explicit TileHud(const OverlayModel& model, QWidget* parent = nullptr);
    void refresh() override;
    QRegion shape() const override;

    QLabel* subtitleLabel() const { return subtitle_; }
    QWidget* fallbackBox() const { return fallbackBox_; }
    // The "Always" block of each group, in group order.
    const std::vector<QWidget*>& alwaysBlocks() const { return always_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* group(int index);
    void fillAlways(int index);
    // The chord (canonical text) is one the desktop holds.
    bool held(const std::string& chord) const;

    const OverlayModel& model_;
    QLabel* subtitle_ = nullptr;
    QWidget* fallbackBox_ = nullptr;
    std::vector<QWidget*> always_;
    std::vector<ResolvedTileChord> shownKeys_;
    std::vector<std::string> shownHeld_;
    bool keysShown_ = false;
};

class NoticeToast : public OverlayView {
public:
    explicit NoticeToast(const OverlayModel& model, QWidget* parent = nullptr);
    void refresh() override;
    QRegion shape() const override;
    QString shownText() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const OverlayModel& model_;
    QString text_;
};

class AgentToast : public OverlayView {
public:
    explicit AgentToast(const OverlayModel& model, QWidget* parent = nullptr);
    void refresh() override;
    QRegion shape() const override;
    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }
    // The keycap row of the agent chord; hidden when there is none.
    QWidget* chordCaps() const { return caps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const OverlayModel& model_;
    QHBoxLayout* row_ = nullptr;
    QWidget* caps_ = nullptr;
    QLabel* arrow_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    std::string chord_;
};

class RingView : public OverlayView {
public:
    explicit RingView(QWidget* parent = nullptr);
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    // Where the ring is not drawn (the windows in front of its own), in the view's pixels.
    const QRegion& covered() const { return covered_; }
    void setCovered(const QRegion& covered);
    void refresh() override {}
    // The painted ring alone: the solid band, or the dashes.
    QRegion shape() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintRing(QPainter& p) const;
    bool focused_ = false;
    QRegion covered_;
    mutable QRegion shape_;
    mutable bool shapeValid_ = false;
    // The size the kept shape was made for: a widget resized while hidden hears of it only
    // when shown, after its window has already asked for the shape.
    mutable QSize shapeSize_;
};

}  // namespace qb::ui
