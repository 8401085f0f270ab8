// The new-web-app form: address, name, hotkey and tile, sent as one "app add" command through
// the controller; shows the added app or the command's message. The request runs without
// blocking the window (the site's icon is fetched on a worker); the button waits meanwhile. It
// opens with the keyboard in the Address field. The fields scroll on a short screen; the button
// stays below them in sight.
#pragma once

#include <QWidget>

class QLayout;

#include <memory>

#include "ui/kit/Subscription.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class ScrollPage;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class KeycapRow;
class StatusLine;
class ThemeButton;
class TileGlyph;
class NewAppView : public QWidget {
public:
    explicit NewAppView(AppModel& model, QWidget* parent = nullptr);
    ~NewAppView() override;
    // Runs "app add" with the fields; the reply is shown when it comes.
    void add();
    bool busy() const { return busy_; }

    // As tall as the form's fields and the answer to an add, with the button under them.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showPreviews();
    void updateButton();

    static constexpr int formWidth = 500;

    AppModel& model_;
    class Badge;
    kit::ScrollPage* page_;
    QLayout* footer_;
    QWidget* header_;
    bool shifted_ = false;
    bool focusedOnce_ = false;
    Badge* badge_;
    kit::TextField* url_;
    kit::TextField* name_;
    kit::TextField* hotkey_;
    kit::TextField* tile_;
    KeycapRow* hotkeyPreview_;
    QWidget* tilePreview_;
    TileGlyph* tileGlyph_;
    kit::Label* tileName_;
    StatusLine* added_;
    StatusLine* banner_;
    ThemeButton* addButton_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
