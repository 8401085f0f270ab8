// One button of the settings window's tab strip: the tab's icon in a rounded tile over its title,
// highlighted while its tab is selected.
#pragma once

#include <QAbstractButton>

#include "app/SettingsTab.h"

namespace qb::ui {

class SettingsTabButton : public QAbstractButton {
public:
    SettingsTabButton(SettingsTab tab, QWidget* parent = nullptr);
    SettingsTab tab() const { return tab_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintIcon(QPainter& p, const QRectF& box);
    SettingsTab tab_;
};

// "Apps", "Hotkeys", "Tiling", "Agents", "General".
QString settingsTabTitle(SettingsTab tab);

}  // namespace qb::ui
