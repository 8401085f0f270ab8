// A plain widget filled with a palette colour (window backgrounds, the rail, the tab strip), with
// an optional 1 px line along one edge.
#pragma once

#include <QWidget>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

class Surface : public QWidget {
public:
    enum class Edge { none, bottom, right };
    Surface(Color fill, Edge line = Edge::none, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color fill_;
    Edge line_;
};

// A 1 px line in the line colour, as wide (or tall) as its layout makes it.
QWidget* hairline(QWidget* parent = nullptr);

}  // namespace qb::ui::kit
