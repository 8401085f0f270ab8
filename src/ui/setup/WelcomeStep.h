// Step 1: the welcome, the product's tagline and the three chords to remember.
#pragma once

#include <QLabel>
#include <QWidget>

namespace qb {
class AppModel;
}

namespace qb::ui {

class ChordHint;

class WelcomeStep : public QWidget {
public:
    explicit WelcomeStep(AppModel& model, QWidget* parent = nullptr);
    // Reads the chords again (they may change elsewhere while the step shows).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tintTagline();
    AppModel& model_;
    QLabel* tagline_;
    QString taglineAccent_;
    QWidget* card_;
    ChordHint* newApp_;
    ChordHint* arrange_;
    ChordHint* agent_;
};

}  // namespace qb::ui
