// Saved shortcut list; see SavedShortcutList.h.
#include "ui/settings/SavedShortcutList.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

namespace {

// Rows built per turn of the event loop once the window shows: a few milliseconds' work.
constexpr std::size_t batchRows = 12;

// The widgets of a row that take focus by Tab, in the row's own order.
std::vector<QWidget*> tabStops(QWidget* row) {
    std::vector<QWidget*> stops;
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus) stops.push_back(child);
    }
    return stops;
}

}  // namespace

// The blank stand-in for the rows not built yet, as tall as they will be. Painting it means part
// of it is in view: the rows there are built next.
class SavedShortcutList::Pending : public QWidget {
public:
    Pending(SavedShortcutList* list, QWidget* parent) : QWidget(parent), list_(list) { setObjectName("pendingRows"); }

protected:
    void paintEvent(QPaintEvent* event) override { list_->wantDownTo(event->rect().bottom()); }

private:
    SavedShortcutList* list_;
};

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
    pending_ = new Pending(this, card_);
    pending_->hide();
    card_->column()->addWidget(pending_);
    layout->addWidget(empty_);
    layout->addWidget(card_);
    builder_.setSingleShot(true);
    builder_.setInterval(0);
    connect(&builder_, &QTimer::timeout, this, [this] { buildBatch(); });
    refresh();
}

void SavedShortcutList::refresh() {
    // The rows depend only on the web apps, the app hotkeys and the chords the desktop holds;
    // every other change (a general setting typed key by key, the banner) leaves them as they are.
    const QuillbayConfig& config = model_.config();
    if (seeded_ && config.apps == apps_ && config.hotkeys == hotkeys_ && model_.heldChords() == held_) return;
    const bool opening = !seeded_;
    seeded_ = true;
    apps_ = config.apps;
    hotkeys_ = config.hotkeys;
    held_ = model_.heldChords();

    // One row per id (they are unique in a valid file; the first is kept); a row's index counts
    // every entry before it, as its mark's colour does.
    std::vector<SavedShortcut> all = savedShortcuts(config, model_.installedApps().get());
    std::vector<SavedShortcut> shortcuts;
    std::vector<int> indices;
    std::unordered_map<std::string, std::size_t> position;
    shortcuts.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!position.emplace(all[i].id, shortcuts.size()).second) continue;
        shortcuts.push_back(std::move(all[i]));
        indices.push_back(static_cast<int>(i));
    }
    empty_->setVisible(shortcuts.empty());
    card_->setVisible(!shortcuts.empty());

    // Rows whose id is gone: out of the layout now, deleted once the event that removed them
    // (perhaps their own button's click) has finished. Every other row stays built, wherever
    // it moves, so an open editor or a chord being typed survives.
    std::size_t keep = built_;
    for (auto it = rows_.begin(); it != rows_.end();) {
        const auto found = position.find(it->first);
        if (found == position.end()) {
            card_->column()->removeWidget(it->second);
            it->second->hide();
            it->second->deleteLater();
            it = rows_.erase(it);
        } else {
            keep = std::max(keep, found->second + 1);
            ++it;
        }
    }
    keep = std::min(keep, shortcuts.size());
    shortcuts_ = std::move(shortcuts);
    indices_ = std::move(indices);

    std::vector<std::string> order;
    order.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i) {
        const SavedShortcut& shortcut = shortcuts_[i];
        const auto found = rows_.find(shortcut.id);
        if (found != rows_.end()) {
            found->second->update(shortcut, indices_[i]);
        } else {
            rows_.emplace(shortcut.id, new ShortcutRow(model_, shortcut, indices_[i], card_));
        }
        order.push_back(shortcut.id);
    }
    built_ = keep;
    if (order != order_) {
        for (const std::string& id : order_) {
            if (const auto found = rows_.find(id); found != rows_.end()) card_->column()->removeWidget(found->second);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            ShortcutRow* row = rows_.at(order[i]);
            card_->column()->removeWidget(row);
            card_->column()->insertWidget(static_cast<int>(i), row);
            row->show();
        }
        order_ = std::move(order);
    }
    if (opening && !shortcuts_.empty()) {
        // The rows a screen can show, built now; the rest wait for the first paint.
        buildUpTo(1);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int tall = screen ? screen->availableGeometry().height() : 1080;
        buildUpTo(static_cast<std::size_t>(tall / std::max(rowHeight_, 1) + 1));
    }
    sizePending();
    if (built_ < shortcuts_.size() && isVisible()) builder_.start();
}

void SavedShortcutList::buildUpTo(std::size_t count) {
    count = std::min(count, shortcuts_.size());
    if (count <= built_) return;
    QWidget* before = built_ > 0 ? rows_.at(order_.back()) : nullptr;
    for (std::size_t i = built_; i < count; ++i) {
        const SavedShortcut& shortcut = shortcuts_[i];
        auto* row = new ShortcutRow(model_, shortcut, indices_[i], card_);
        rows_.emplace(shortcut.id, row);
        order_.push_back(shortcut.id);
        card_->column()->insertWidget(static_cast<int>(i), row);
        row->show();
        // A row made after the window's other controls still takes its place in the Tab order.
        if (before) {
            const std::vector<QWidget*> previous = tabStops(before);
            QWidget* last = previous.empty() ? nullptr : previous.back();
            for (QWidget* stop : tabStops(row)) {
                if (last) QWidget::setTabOrder(last, stop);
                last = stop;
            }
        }
        before = row;
        if (rowHeight_ == 0) rowHeight_ = row->sizeHint().height();
    }
    built_ = count;
    sizePending();
}

void SavedShortcutList::buildBatch() {
    buildUpTo(std::max(built_ + batchRows, wanted_));
    if (built_ < shortcuts_.size()) builder_.start();
}

void SavedShortcutList::wantDownTo(int y) {
    if (rowHeight_ <= 0 || built_ >= shortcuts_.size()) return;
    wanted_ = std::max(wanted_, built_ + static_cast<std::size_t>(std::max(y, 0) / rowHeight_ + 1));
    if (!builder_.isActive()) builder_.start();
}

void SavedShortcutList::sizePending() {
    const std::size_t left = shortcuts_.size() - built_;
    if (left == 0) {
        pending_->hide();
        return;
    }
    pending_->setFixedHeight(static_cast<int>(left) * rowHeight_);
    pending_->show();
}

void SavedShortcutList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (built_ < shortcuts_.size()) builder_.start();
}

std::vector<ShortcutRow*> SavedShortcutList::rows() {
    buildUpTo(shortcuts_.size());
    std::vector<ShortcutRow*> result;
    for (const std::string& id : order_) result.push_back(rows_.at(id));
    return result;
}

ShortcutRow* SavedShortcutList::row(const std::string& id) {
    for (std::size_t i = built_; i < shortcuts_.size(); ++i) {
        if (shortcuts_[i].id == id) {
            buildUpTo(i + 1);
            break;
        }
    }
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

}  // namespace qb::ui
