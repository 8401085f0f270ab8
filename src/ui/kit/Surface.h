// A plain widget filled with a theme colour (window backgrounds, the rail, the tab strip), with
// an optional 1 px line along one edge.
#pragma once

#include <QWidget>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

class Surface : public QWidget {
public:
    enum class Edge { none, bottom, right };
    Surface(look::ThemeColor fill, Edge line = Edge::none, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    look::ThemeColor fill_;
    Edge line_;
};

}  // namespace qb::ui::kit
