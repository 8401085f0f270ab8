// The real controller on the simulated desktop in a throw-away home, with the app's windows
// shown offscreen: controls found by object name, driven with Qt Test clicks and keys, and each
// view's grab saved for the gallery in light and dark.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

#include "app/AppModelFixture.h"
#include "core/config/ConfigFile.h"
#include "ui/ViewTest.h"
#include "ui/kit/Look.h"

namespace qb::ui::test {

class WindowsFixture : public qb::test::AppModelFixture {
protected:
    ~WindowsFixture() override { view.reset(); }

    template <class W = QWidget>
    W* find(const QObject* root, const char* name) {
        W* widget = root->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    template <class W = QWidget>
    W* find(const char* name) {
        return find<W>(view.get(), name);
    }

    // Lets the controller's main loop and Qt's events run until both are quiet.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            desktop.runUntilIdle();
            QApplication::processEvents();
        }
    }

    void open(QWidget* widget) {
        view.reset(widget);
        view->resize(view->sizeHint().expandedTo(view->minimumSize()));
        view->show();
        settle();
    }

    void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
        settle();
    }
    void clearField(QLineEdit* field) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        settle();
    }
    void pressReturn(QWidget* widget) {
        QTest::keyClick(widget, Qt::Key_Return);
        settle();
    }
    void press(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }

    // The label under `root` whose text holds `part`.
    QLabel* label(const QObject* root, const QString& part) {
        for (QLabel* l : root->findChildren<QLabel*>()) {
            if (l->text().contains(part)) return l;
        }
        ADD_FAILURE() << "no label " << part.toStdString();
        return nullptr;
    }
    // The blank pixels between the last line of `upper`'s text and the top of `lower`, in the
    // view: a wrapping label's text is its lines, drawn from its top.
    int gapBelowText(QWidget* upper, QWidget* lower) {
        if (!upper || !lower) return -1;
        auto* text = qobject_cast<QLabel*>(upper);
        const int lines = text && text->wordWrap() ? text->heightForWidth(text->width()) : upper->height();
        return lower->mapTo(view.get(), QPoint()).y() - upper->mapTo(view.get(), QPoint()).y() - lines;
    }

    // A card's last row leaves its bottom to the card's rounded hairline: in the grab of the
    // view, the card's hairline is one line at the bottom, panel fill above it, and nothing of
    // the row's rule outside the rounded corners.
    void expectCardEndsOnItsHairline(QWidget* card) {
        ASSERT_NE(card, nullptr);
        QApplication::processEvents();
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint at = card->mapTo(view.get(), QPoint());
        const int bottom = at.y() + card->height() - 1;
        const auto colour = [&](look::ThemeColor c) { return qcolor(look::themeColor(c, look::Appearance::light)); };
        EXPECT_TRUE(colorNear(image, at.x() + card->width() / 2, bottom, colour(look::ThemeColor::line), 12));
        EXPECT_TRUE(colorNear(image, at.x() + card->width() / 2, bottom - 1, colour(look::ThemeColor::panel)));
        EXPECT_TRUE(colorNear(image, at.x() + 3, bottom - 1, colour(look::ThemeColor::win)));
        EXPECT_TRUE(colorNear(image, at.x() + card->width() - 4, bottom - 1, colour(look::ThemeColor::win)));
    }

    // Saves the view's grab as <name>-light.png and <name>-dark.png when QB_SCREENS_DIR is set.
    void gallery(const std::string& name) {
        for (bool dark : {false, true}) {
            kit::setAppearance(view.get(), dark);
            QApplication::processEvents();
            grabView(view.get(), name + (dark ? "-dark" : "-light"));
        }
        kit::setAppearance(view.get(), false);
    }

    std::unique_ptr<QWidget> view;
};

}  // namespace qb::ui::test
