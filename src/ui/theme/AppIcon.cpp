// Icon names resolve through Qt's icon loader, which reads the XDG icon themes, with hicolor,
// where applications install their icons, as the fallback. Names that no theme has are looked
// for in the pixmaps folders, where older applications put theirs. GUI thread only.
#include "ui/theme/AppIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QStandardPaths>

namespace qb::ui {

namespace {

QImage readFile(const QString& path, int pixels) {
    QImageReader reader(path);
    if (!reader.canRead()) return {};
    reader.setScaledSize(QSize(pixels, pixels));
    return reader.read();
}

// Outside a desktop session (no platform theme) Qt searches only its own resources and knows
// no theme: the XDG icon folders and hicolor are added once, leaving a session's own theme be.
void useIconThemes() {
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        for (const QString& folder : data) {
            const QString icons = QDir(folder).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons)) paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
        return true;
    }();
    (void)done;
}

}  // namespace

QImage appIconImage(const std::string& icon, int pixels) {
    if (icon.empty() || pixels <= 0) return {};
    const QString text = QString::fromStdString(icon);
    if (icon.find('/') != std::string::npos) return readFile(text, pixels);

    useIconThemes();
    // Entries sometimes name their icon with its file extension.
    QString name = text;
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension))) name.chop(4);
    }
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) {
        const QImage image = themed.pixmap(QSize(pixels, pixels)).toImage();
        if (!image.isNull()) return image;
    }
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            const QString path = QDir(folder).filePath(QStringLiteral("pixmaps/") + name + QLatin1String(extension));
            if (!QFileInfo::exists(path)) continue;
            QImage image = readFile(path, pixels);
            if (!image.isNull()) return image;
        }
    }
    return {};
}

}  // namespace qb::ui
