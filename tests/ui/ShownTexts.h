// Every text a widget tree shows a person (labels, button titles, field placeholders, accessible
// names, tool tips, window titles) and the ones that name a part of the other desktop: a Linux
// user reads tray, launcher, your desktop and file manager instead.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace qb::ui::test {

inline std::vector<std::string> shownTexts(const QWidget* root) {
    std::vector<std::string> texts;
    const auto add = [&](const QString& text) {
        if (!text.isEmpty()) texts.push_back(text.toStdString());
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(root));
    for (const QWidget* widget : widgets) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(button->text());
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) add(field->placeholderText());
        add(widget->accessibleName());
        add(widget->toolTip());
        add(widget->windowTitle());
    }
    return texts;
}

// The texts that name the other desktop: "macOS", "menu bar", "menu-bar", "Dock" or "Finder".
inline std::vector<std::string> otherDesktopWords(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const std::string& text : texts) {
        for (const std::string_view word : {"macOS", "menu bar", "menu-bar", "Dock", "Finder"}) {
            if (text.find(word) != std::string::npos) {
                found.push_back(text);
                break;
            }
        }
    }
    return found;
}

}  // namespace qb::ui::test
