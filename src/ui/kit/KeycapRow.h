// A row of key caps for a chord's labels, 3 px apart, in a tint and one of three sizes.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace qb::ui::kit {

enum class KeycapTint { neutral, green, blue, violet };
enum class KeycapSize { small, regular, large };

class KeycapRow : public QWidget {
public:
    KeycapRow(KeycapTint tint, KeycapSize size, QWidget* parent = nullptr);
    void setLabels(std::vector<std::string> labels);
    const std::vector<std::string>& labels() const { return labels_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double capWidth(const std::string& label) const;
    std::vector<std::string> labels_;
    KeycapTint tint_;
    KeycapSize size_;
};

}  // namespace qb::ui::kit
