// qb-desktop-files: run by `cmake --install` to write the tray app's launcher entry and its
// icon in every size of the hicolor theme, drawn from the same logo the app's windows show.
//   qb-desktop-files <share folder> <installed QuillbayMenu>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/LauncherEntry.h"
#include "core/paths/AtomicFile.h"
#include "ui/chrome/LogoImage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: qb-desktop-files <share folder> <installed QuillbayMenu>\n");
        return 1;
    }
    QGuiApplication application(argc, argv);
    const std::filesystem::path share = argv[1];
    try {
        qb::AtomicFile::write(qb::LauncherEntry::text(argv[2]),
                              (share / "applications" / std::string(qb::LauncherEntry::fileName)).string(), 0644);
        for (const int side : qb::ui::LogoImage::launcherSides) {
            const std::string size = std::to_string(side) + "x" + std::to_string(side);
            const std::filesystem::path folder = share / "icons" / "hicolor" / size / "apps";
            std::filesystem::create_directories(folder);
            const QImage image = qb::ui::LogoImage::launcherImage(side);
            const std::string file = (folder / (std::string(qb::LauncherEntry::iconName) + ".png")).string();
            if (!image.save(QString::fromStdString(file), "PNG")) {
                std::fprintf(stderr, "qb-desktop-files: could not write %s\n", file.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qb-desktop-files: %s\n", error.what());
        return 1;
    }
    return 0;
}
