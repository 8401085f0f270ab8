#include "ui/menu/PublishedMenu.h"

#include <QMenu>
#include <QPointer>

#include "app/AppModel.h"
#include "core/hotkey/HotkeyParser.h"

namespace qb::ui {

PublishedMenu::PublishedMenu(AppModel& model, MenuActions actions)
    : model_(model), actions_(std::move(actions)), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName(QStringLiteral("publishedMenu"));
    refresh();
    // The controller publishes often (every census); the host is told of a new layout only
    // when the rows changed. Never inside a row's own action: the row goes with the change.
    QPointer<QMenu> alive(menu_.get());
    listener_ = model_.subscribe([this, alive] {
        if (!alive || refreshQueued_) return;
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            alive,
            [this] {
                refreshQueued_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    });
}

PublishedMenu::~PublishedMenu() { model_.unsubscribe(listener_); }

QKeySequence PublishedMenu::shortcut(std::string_view chord) {
    const std::optional<HotkeyChord> parsed = HotkeyParser::tryParse(chord);
    if (!parsed || parsed->isLeader()) return {};
    QString text;
    for (HotkeyModifier modifier : parsed->modifiers) {
        switch (modifier) {
            case HotkeyModifier::ctrl: text += QStringLiteral("Ctrl+"); break;
            case HotkeyModifier::opt: text += QStringLiteral("Alt+"); break;
            case HotkeyModifier::shift: text += QStringLiteral("Shift+"); break;
            case HotkeyModifier::cmd: text += QStringLiteral("Meta+"); break;
            case HotkeyModifier::leader: break;
        }
    }
    const QKeySequence sequence = QKeySequence::fromString(text + QString::fromStdString(hotkeyKeyFace(parsed->key)));
    return sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown ? sequence : QKeySequence();
}

void PublishedMenu::refresh() {
    // The host closes its own menu on a choice; a styled popup still open closes with it.
    AppModel* model = &model_;
    std::vector<MenuEntry> entries = menuEntries(model_, [model] { model->closeMenu(); }, actions_.quit);
    std::vector<std::string> listed;
    for (const MenuEntry& entry : entries) {
        std::string line = std::to_string(static_cast<int>(entry.kind)) + "\t" + entry.title;
        if (entry.chord && entry.heldNote.empty()) line += "\t" + *entry.chord;
        listed.push_back(std::move(line));
    }
    if (listed == listed_) return;
    listed_ = std::move(listed);
    menu_->clear();
    for (MenuEntry& entry : entries) {
        // Names are the user's: an "&" in one is a letter, not a mnemonic.
        const QString title = QString::fromStdString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&"));
        switch (entry.kind) {
            case MenuEntry::Kind::divider:
                menu_->addSeparator();
                break;
            case MenuEntry::Kind::banner:
                menu_->addAction(title)->setEnabled(false);
                break;
            case MenuEntry::Kind::row: {
                QAction* action = menu_->addAction(title);
                if (entry.chord && entry.heldNote.empty()) {
                    action->setShortcut(shortcut(*entry.chord));
                    // Shown for the host's sake only: the chord itself is a global hot key.
                    action->setShortcutContext(Qt::WidgetShortcut);
                }
                QObject::connect(action, &QAction::triggered, menu_.get(), [act = std::move(entry.action)] { act(); });
                break;
            }
        }
    }
}

}  // namespace qb::ui
