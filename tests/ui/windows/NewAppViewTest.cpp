// The new-web-app form on the real controller: the request it builds, the previews, the success
// line and the error line, and a real add against a local web server whose icon becomes the new
// app's icon.
#include <gmock/gmock.h>

#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>
#include <fstream>

#include "WindowsFixture.h"
#include "core/web/DesktopRegistration.h"
#include "net/LocalHttpServer.h"
#include "ui/newapp/NewAppView.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui::test {
namespace {

using ::testing::HasSubstr;

std::string png(QColor color, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class NewAppViewTest : public WindowsFixture {
protected:
    void SetUp() override {
        // A stand-in web-host program, so new bundles are complete and registered.
        const std::string host = home + "/build/QuillbayWebHost";
        std::filesystem::create_directories(home + "/build");
        std::ofstream(host) << "#!/bin/sh\n";
        std::filesystem::permissions(host, std::filesystem::perms(0755));
        AppModel::Options options{UserFolders(home), false};
        options.controlSocket = false;
        options.hostBinary = host;
        model = std::make_unique<AppModel>(ports, options);
        settle();
        open(new NewAppView(*model));
    }
    NewAppView& form() { return *static_cast<NewAppView*>(view.get()); }
    QLineEdit* field(const char* name) { return find<QLineEdit>(name); }
    // How far the form's page scrolls.
    int scrollRange() {
        settle();
        return view->findChild<QScrollArea*>()->verticalScrollBar()->maximum();
    }
    // Presses "Add app" and waits for the reply (the icon is fetched on a worker).
    void add() {
        press(find<QAbstractButton>("addApp"));
        ASSERT_TRUE(waitFor([&] {
            settle();
            return !form().busy();
        }, 20000));
    }
};

TEST_F(NewAppViewTest, AddNeedsAnAddressAndTheBadgeAndPreviewsFollowTheFields) {
    auto* add = find<QAbstractButton>("addApp");
    EXPECT_FALSE(add->isEnabled());
    typeInto(field("address"), "   ");
    EXPECT_FALSE(add->isEnabled());
    pressReturn(field("address"));
    EXPECT_FALSE(form().busy());  // Return does nothing while the button is disabled
    typeInto(field("address"), "h");
    EXPECT_TRUE(add->isEnabled());

    typeInto(field("name"), "  example ");
    gallery("new-app");
    typeInto(field("hotkey"), "opt+cmd+m");
    auto* keys = find<KeycapRow>("hotkeyPreview");
    EXPECT_TRUE(keys->isVisibleTo(view.get()));
    EXPECT_EQ(keys->labels(), (std::vector<std::string>{"Alt", "Super", "M"}));
    clearField(field("hotkey"));
    typeInto(field("hotkey"), "opt+cmd");
    EXPECT_FALSE(keys->isVisibleTo(view.get()));

    typeInto(field("tile"), "LEFT");
    EXPECT_TRUE(find("tilePreview")->isVisibleTo(view.get()));
    EXPECT_EQ(find<QLabel>("tileName")->text(), "left-half");
    typeInto(field("tile"), "wards");
    EXPECT_FALSE(find("tilePreview")->isVisibleTo(view.get()));
}

// Regression: the form was 540 high for fields half as tall. It is as tall as its fields and an
// answer; squeezed, the fields scroll and "Add app" stays in sight below them.
TEST_F(NewAppViewTest, TheFormIsAsTallAsItsFieldsAndKeepsAddAppInSight) {
    const int natural = form().heightForWidth(500);
    EXPECT_EQ(view->size(), QSize(500, natural));
    const QWidget* tile = field("tile");
    const QWidget* addApp = find("addApp");
    const int fieldsEnd = tile->mapTo(view.get(), QPoint(0, tile->height())).y();
    // Below the last field: the answer's room (a status line of two lines), the page's and the
    // button's padding, and the button.
    const StatusLine answer(StatusLine::Kind::ok, "Added", "~");
    EXPECT_LE(natural - fieldsEnd, answer.sizeHint().height() + 2 * 14 + addApp->height() + 24 + 8);
    EXPECT_LT(natural, 400);
    EXPECT_EQ(scrollRange(), 0);

    // A message line fits in the room kept for the answer.
    typeInto(field("address"), "ftp://example.com");
    add();
    ASSERT_TRUE(find("banner")->isVisibleTo(view.get()));
    EXPECT_EQ(scrollRange(), 0);

    view->resize(500, 200);
    EXPECT_GT(scrollRange(), 0);
    const QRect button(addApp->mapTo(view.get(), QPoint()), addApp->size());
    EXPECT_TRUE(view->rect().contains(button)) << button.y() << "+" << button.height();
    EXPECT_TRUE(addApp->isVisibleTo(view.get()));
}

TEST_F(NewAppViewTest, AFailedAddKeepsTheFieldsAndShowsTheMessageAsAnError) {
    typeInto(field("address"), "ftp://example.com");
    typeInto(field("name"), "Files");
    add();
    auto* banner = find<StatusLine>("banner");
    EXPECT_TRUE(banner->isVisibleTo(view.get()));
    EXPECT_EQ(banner->kind(), StatusLine::Kind::err);
    EXPECT_FALSE(banner->textLabel()->text().isEmpty());
    EXPECT_EQ(banner->textLabel()->text().toStdString(), model->banner());
    EXPECT_FALSE(find("added")->isVisibleTo(view.get()));
    EXPECT_EQ(field("address")->text(), "ftp://example.com");
    EXPECT_EQ(field("name")->text(), "Files");
    EXPECT_EQ(configText().find("Files"), std::string::npos);

    // A banner written elsewhere shows here too, as an error line, and goes when cleared.
    model->showSuccess("Elsewhere.");
    settle();
    EXPECT_EQ(banner->textLabel()->text(), "Elsewhere.");
    EXPECT_EQ(banner->kind(), StatusLine::Kind::err);
    model->setBanner({});
    settle();
    EXPECT_FALSE(banner->isVisibleTo(view.get()));
}

TEST_F(NewAppViewTest, AnAddAgainstALocalSiteWritesTheBundleAndDesktopEntryWithTheSiteIcon) {
    qb::test::LocalHttpServer site;
    site.route("/", {200, {{"Content-Type", "text/html"}},
                     "<html><head><link rel=\"manifest\" href=\"/manifest.json\">"
                     "<link rel=\"icon\" sizes=\"16x16\" href=\"/favicon.png\"></head><body>Hi</body></html>"});
    site.route("/manifest.json", {200, {{"Content-Type", "application/json"}},
                                  "{\"name\":\"Board\",\"icons\":[{\"src\":\"/icon-256.png\",\"sizes\":\"256x256\","
                                  "\"type\":\"image/png\"}]}"});
    site.route("/icon-256.png", {200, {{"Content-Type", "image/png"}}, png(QColor(200, 30, 40), 256)});
    site.route("/favicon.png", {200, {{"Content-Type", "image/png"}}, png(QColor(20, 40, 200), 16)});

    model->setBanner("An old error.");
    settle();
    typeInto(field("address"), QString::fromStdString(site.url("/")));
    typeInto(field("name"), " Board ");
    typeInto(field("hotkey"), "ctrl+opt+b");
    typeInto(field("tile"), "right");
    add();

    auto* added = find<StatusLine>("added");
    ASSERT_TRUE(added->isVisibleTo(view.get()));
    EXPECT_EQ(added->kind(), StatusLine::Kind::ok);
    EXPECT_EQ(added->textLabel()->text(), "Added Board");
    const std::string bundle = home + "/.local/share/quillbay/apps/Board.app";
    // The home written as "~", as the header writes it.
    EXPECT_EQ(added->detailLabel()->text().toStdString(), "~/.local/share/quillbay/apps/Board.app");
    EXPECT_FALSE(find("banner")->isVisibleTo(view.get()));  // the old error is gone
    EXPECT_EQ(model->banner(), "");
    for (const char* name : {"address", "name", "hotkey", "tile"}) EXPECT_EQ(field(name)->text(), "") << name;
    // The form opened as tall as it needs left room for the answer: nothing scrolls.
    EXPECT_EQ(scrollRange(), 0);

    EXPECT_THAT(configText(), HasSubstr("name = \"Board\""));
    EXPECT_THAT(configText(), HasSubstr("hotkey = \"ctrl+opt+b\""));
    EXPECT_THAT(configText(), HasSubstr("tile = \"right-half\""));
    EXPECT_TRUE(std::filesystem::is_directory(bundle));
    std::string bundleId;
    for (const auto& app : model->config().apps) {
        if (app.spec.name == "Board") bundleId = app.spec.bundleIdentifier;
    }
    ASSERT_FALSE(bundleId.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(DesktopRegistration::entryPath(UserFolders(home), bundleId)));
    const QImage icon(QString::fromStdString(DesktopRegistration::iconPath(UserFolders(home), bundleId)));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(200, 30, 40));  // the manifest's icon
    gallery("new-app-added");
}

}  // namespace
}  // namespace qb::ui::test
