// What a web app's pages get from the host on the real engine: downloads, notifications, the page
// script and user agent, the title and badge, and the chrome following config.toml.
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QWebEngineView>

#include <algorithm>

#include <iterator>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "WebHostFixture.h"
#include "ui/chrome/SlimBar.h"
#include "ui/chrome/SlimWindowHost.h"

namespace qb::webhost::test {
namespace {

class PageServicesTest : public WebHostTest {
protected:
    // Where on the screen the point (x, y) inside the first element `selector` finds is.
    std::optional<QPoint> onScreen(QWebEngineView* view, const QString& selector, int x, int y) {
        const QStringList box = js(view, "var r = document.querySelector('" + selector + "').getBoundingClientRect();"
                                         " [r.x + " + QString::number(x) + ", r.y + " + QString::number(y) + "].join(',')")
                                    .toString()
                                    .split(',');
        if (box.size() != 2) return std::nullopt;
        return view->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt()));
    }
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TestSite::Response attachment(std::string name, std::string body) {
    return TestSite::Response{"application/pdf", std::move(body),
                              {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
}

// The notice with this headline, when one shows.
QMessageBox* notice(const QString& headline) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box != nullptr && box->isVisible() && box->text() == headline) return box;
    }
    return nullptr;
}

// What the notice with this headline says below it, when one shows.
std::string noticeText(const QString& headline) {
    const QMessageBox* said = notice(headline);
    return said != nullptr ? said->informativeText().toStdString() : "no notice";
}

// How many times the notice with this headline has refused something since it showed; 0
// without one.
int timesRefused(const QString& headline) {
    const QMessageBox* said = notice(headline);
    if (said == nullptr) return 0;
    const QString text = said->informativeText();
    const qsizetype at = text.lastIndexOf("\n\nRefused ");
    return at < 0 ? 1 : text.mid(at + 10).section(' ', 0, 0).toInt();
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(folder, none)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PageServicesTest, DownloadsGetFilesOfTheirOwn) {
    site_.route("/one", attachment("report.pdf", "first"));
    site_.route("/two", attachment("report.pdf", "second"));
    site_.page("/", "<title>Files</title><a id=one href=/one download>1</a><a id=two href=/two download>2</a>");
    // A file of the user's with the same name is never touched.
    std::filesystem::create_directories(home() + "/Downloads");
    std::ofstream(home() + "/Downloads/report.pdf") << "mine";
    startHost();

    ASSERT_TRUE(pressReturnOn(controller_->view(), "one"));
    ASSERT_TRUE(pressReturnOn(controller_->view(), "two"));
    const std::filesystem::path folder = home() + "/Downloads";
    const bool done = waitUntil([&] {
        return controller_->downloadsInProgress() == 0 && fileText(folder / "report-2.pdf").size() > 0 &&
               fileText(folder / "report-3.pdf").size() > 0;
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(fileText(folder / "report.pdf"), "mine");
    const std::set<std::string> contents{fileText(folder / "report-2.pdf"), fileText(folder / "report-3.pdf")};
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
    for (const char* name : {"report-2.pdf", "report-3.pdf"}) {
        struct stat status {};
        ASSERT_EQ(::stat((folder / name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0111, 0u) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

// Regression: a page saved 38 files into ~/Downloads in 12 s with nobody asking. A download
// needs a click or key press in the page that starts it, within 5 s, one file for each; a
// window the user's press opened has that press too, one a script opened has none. What is
// refused, the window says.
TEST_F(PageServicesTest, ADownloadNeedsTheUsersActionInThePage) {
    site_.route("/file", attachment("notes.txt", "data"));
    site_.page("/", "<title>Files</title><a id=one href=/file download>1</a>"
                    "<button id=two onclick=\"var a = document.getElementById('one'); a.click(); a.click()\">2</button>"
                    "<button id=pop onclick=\"window.open('/file')\">pop</button>"
                    // Slower than the engine's own limit, which drops downloads that follow many
                    // others closely, the user's among them.
                    "<script>var n = 0, t = setInterval(function () { document.getElementById('one').click();"
                    " if (++n === 5) { clearInterval(t); fetch('/report?auto-done'); } }, 250);</script>");
    startHost();
    const std::filesystem::path folder = home() + "/Downloads";
    const QString refused = "A download was refused";
    const std::string why = "notes.txt\n\nA page may save a file only within 5 seconds of a click or key press in it, "
                            "one file for each.";
    const auto saidAfter = [&](int times) {
        QMessageBox* said = nullptr;
        const std::string expected = why + "\n\nRefused " + std::to_string(times) + " times so far.";
        waitUntil([&] { return (said = notice(refused)) != nullptr && said->informativeText().toStdString() == expected; });
        return said == nullptr ? std::string("no notice") : said->informativeText().toStdString();
    };
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?auto-done").empty(); }));
    EXPECT_EQ(saidAfter(5), why + "\n\nRefused 5 times so far.");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{});

    // A key press on the link, then one on a button whose script starts two downloads.
    ASSERT_TRUE(pressReturnOn(controller_->view(), "one"));
    ASSERT_TRUE(waitUntil([&] { return fileText(folder / "notes.txt") == "data"; }));
    ASSERT_TRUE(pressReturnOn(controller_->view(), "two"));
    EXPECT_EQ(saidAfter(6), why + "\n\nRefused 6 times so far.");
    ASSERT_TRUE(waitUntil([&] { return fileText(folder / "notes-2.txt") == "data"; }));

    // A window the press opened saves its file and goes; one a script opened saves nothing.
    ASSERT_TRUE(pressReturnOn(controller_->view(), "pop"));
    ASSERT_TRUE(waitUntil([&] { return fileText(folder / "notes-3.txt") == "data"; }));
    ASSERT_TRUE(waitUntil([&] { return controller_->popups().empty(); }));
    js(controller_->view(), "window.open('/file'); true");
    EXPECT_EQ(saidAfter(7), why + "\n\nRefused 7 times so far.");
    ASSERT_TRUE(waitUntil([&] { return controller_->popups().empty() && controller_->downloadsInProgress() == 0; }));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"notes-2.txt", "notes-3.txt", "notes.txt"}));
}

// Regression: a key held 3 s saved 4 files, the X server's repeats of it counting as presses of
// their own. A held key is one press, however its repeats reach the page.
TEST_F(PageServicesTest, AHeldKeySavesOneFile) {
    site_.route("/file", attachment("notes.txt", "data"));
    // Every keydown of the key asks for a file, one each 300 ms: slower than the engine's own
    // limit, and the page tells when it has asked for all.
    site_.page("/", "<title>Files</title><a id=link href=/file download>file</a><input id=field><script>"
                    "var downs = 0, asked = 0; document.getElementById('field').addEventListener('keydown',"
                    " function (e) { if (e.key === 'a') ++downs; });"
                    " setInterval(function () { if (asked < downs) { ++asked; document.getElementById('link').click(); } },"
                    " 300);</script>");
    startHost();
    QWebEngineView* view = controller_->view();
    const std::filesystem::path folder = home() + "/Downloads";
    ASSERT_TRUE(activate(controller_->window()));
    ASSERT_EQ(js(view, "document.getElementById('field').focus(); document.activeElement.id").toString(), "field");
    ASSERT_TRUE(readyForKeys(view));

    // Held until the page has seen the X server repeat it.
    ASSERT_EQ(xdotool({"keydown", "a"}), 0);
    const bool repeated = waitUntil([&] { return js(view, "downs").toInt() >= 10; });
    ASSERT_EQ(xdotool({"keyup", "a"}), 0);
    ASSERT_TRUE(repeated);
    const auto allDecided = [&] {
        const int asked = js(view, "asked === downs ? asked : -1").toInt();
        return asked > 0 && static_cast<int>(filesIn(folder).size()) + timesRefused("A download was refused") == asked;
    };
    ASSERT_TRUE(waitUntil(allDecided));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"notes.txt"});
}

// Regression: a frame of another site in the page, trying a download every 700 ms, saved its
// file on a key press in the page. A download counts only a press in the frame that asks for
// it, however it asks: a link that fetches the file, a data: or blob: address a link saves, the
// frame moving to the file. Each press there saves one file; an address the user types needs
// no frame's press.
TEST_F(PageServicesTest, ADownloadCountsOnlyAPressInItsOwnFrame) {
    for (const char* from : {"main", "frame"}) {
        site_.route(std::string("/") + from + "-link", attachment("link.txt", from));
        site_.route(std::string("/") + from + "-navigate", attachment("navigate.txt", from));
    }
    const std::string save =
        "<script>function save(kind, from) { var a = document.createElement('a');"
        " if (kind === 'navigate') { location.href = '/' + from + '-navigate'; return; }"
        " if (kind === 'link') { a.href = '/' + from + '-link'; a.download = ''; }"
        " if (kind === 'data') { a.href = 'data:application/octet-stream,' + from; a.download = 'data.txt'; }"
        " if (kind === 'blob') { a.href = URL.createObjectURL(new Blob([from])); a.download = 'blob.txt'; }"
        " a.click(); }</script>";
    site_.page("/frame", save + "<div id=pad style='height:150px'>pad</div><script>"
                                "addEventListener('message', function (e) { save(e.data, 'frame'); });"
                                "addEventListener('pointerdown', function (e) { fetch('/report?pressed'); }, true);</script>");
    site_.page("/", "<title>Files</title>" + save + "<input id=field><iframe src='" + site_.other("/frame") +
                        "' style='width:400px;height:200px'></iframe>");
    startHost();
    QWebEngineView* view = controller_->view();
    const std::filesystem::path folder = home() + "/Downloads";
    const QString refused = "A download was refused";
    const std::string otherSite = "http://localhost:" + std::to_string(site_.port());
    const auto frameTries = [&](const std::string& kind) {
        js(view, QString::fromStdString("frames[0].postMessage('" + kind + "', '*'); true"));
    };
    const char* kinds[] = {"link", "data", "blob", "navigate"};
    int refusals = 0;

    // A key press in the page: the frame's try is refused; the page's own, after it, saves.
    for (const std::string kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string name = kind + ".txt";
        ASSERT_TRUE(pressReturnOn(view, "field"));
        frameTries(kind);
        ++refusals;
        ASSERT_TRUE(waitUntil([&] { return timesRefused(refused) == refusals || std::filesystem::exists(folder / name); }));
        EXPECT_EQ(noticeText(refused),
                  name + "\n\nA part of the page from " + otherSite +
                      " may save a file only within 5 seconds of a click or key press in that part, one file for each." +
                      (refusals > 1 ? "\n\nRefused " + std::to_string(refusals) + " times so far." : ""));
        js(view, QString::fromStdString("save('" + kind + "', 'main'); true"));
        ASSERT_TRUE(waitUntil([&] { return timesRefused(refused) > refusals || fileText(folder / name) == "main"; }));
        EXPECT_EQ(timesRefused(refused), refusals);
    }

    // A click in the frame: one file for it, the second try refused.
    for (const std::string kind : kinds) {
        SCOPED_TRACE(kind);
        const std::size_t pressed = site_.requestsTo("/report?pressed").size();
        const std::optional<QPoint> at = onScreen(view, "iframe", 40, 40);
        ASSERT_TRUE(at);
        // The engine drops the first click a page gets through the X server.
        for (int attempt = 0; attempt < 5 && site_.requestsTo("/report?pressed").size() == pressed; ++attempt) {
            ASSERT_EQ(xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}), 0);
            waitUntil([&] { return site_.requestsTo("/report?pressed").size() > pressed; }, 3000);
        }
        ASSERT_EQ(site_.requestsTo("/report?pressed").size(), pressed + 1);
        frameTries(kind);
        ASSERT_TRUE(waitUntil([&] { return fileText(folder / (kind + "-2.txt")) == "frame"; }));
        frameTries(kind);
        ++refusals;
        ASSERT_TRUE(waitUntil([&] { return timesRefused(refused) == refusals; }));
    }

    // The user's own address, typed in the address field: no frame asked for it.
    QTest::keyClick(view->focusProxy(), Qt::Key_L, Qt::ControlModifier);
    controller_->addressField()->setText(QString::fromStdString(site_.home("/main-link")));
    QTest::keyClick(controller_->addressField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return fileText(folder / "link-3.txt") == "main"; }));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"blob-2.txt", "blob.txt", "data-2.txt", "data.txt", "link-2.txt",
                                                          "link-3.txt", "link.txt", "navigate-2.txt", "navigate.txt"}));
}

// Regression: of two clicks 0.2 s apart on a download link, the second, which a widget gets as a
// double click, was refused. Every press counts.
TEST_F(PageServicesTest, TwoClicksSaveTwoFiles) {
    site_.route("/file", attachment("notes.txt", "data"));
    site_.page("/", "<title>Files</title><input id=field><a id=file href=/file download"
                    " style='display:block;width:300px;height:150px'>file</a><script>var clicks = 0;"
                    " document.getElementById('file').addEventListener('click', function () { ++clicks; });</script>");
    startHost();
    QWebEngineView* view = controller_->view();
    const std::filesystem::path folder = home() + "/Downloads";
    ASSERT_TRUE(activate(controller_->window()));
    ASSERT_TRUE(readyForKeys(view));
    const std::optional<QPoint> at = onScreen(view, "#file", 150, 75);
    ASSERT_TRUE(at);
    ASSERT_EQ(xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "--repeat", "2", "--delay",
                       "200", "1"}),
              0);
    ASSERT_TRUE(waitUntil([&] {
        return js(view, "clicks").toInt() == 2 && filesIn(folder).size() + timesRefused("A download was refused") == 2;
    }));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"notes-2.txt", "notes.txt"}));
}

// A window the user opens shows once its page holds a document: the engine's error page for an
// address that could not be loaded is one, a load that turned into a download is not (a window
// opened for a file once showed, empty, and stayed, when its load's end came before the download:
// an order this test cannot force, so it checks where the window ends).
TEST_F(PageServicesTest, AWindowShowsTheEnginesErrorPageButNotALoadThatBecameADownload) {
    site_.route("/file", attachment("notes.txt", "data"));
    site_.page("/", "<title>Home</title><button id=bad onclick=\"window.open('http://127.0.0.1:9/')\">bad</button>"
                    "<button id=file onclick=\"window.open('/file')\">file</button>");
    startHost();
    const auto& popups = controller_->popups();
    ASSERT_TRUE(pressReturnOn(controller_->view(), "file"));
    ASSERT_TRUE(waitUntil([&] { return fileText(home() + "/Downloads/notes.txt") == "data"; }));
    ASSERT_TRUE(waitUntil([&] { return popups.empty(); }));

    ASSERT_TRUE(pressReturnOn(controller_->view(), "bad"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 1 && popups.front()->shown; }));
    EXPECT_TRUE(popups.front()->window->isVisible());
}

TEST_F(PageServicesTest, NotificationsOnlyFromTheAppsOwnOrigin) {
    // Frames of another host and of another port of the app's own host, each through the
    // notification constructor and through the bridge's marker directly.
    TestSite otherPort;
    const std::string frame = "<script>new Notification('Evil', { body: 'x' });"
                              "prompt('\\u001fquillbayNotify\\u001f', '{\"title\": \"Direct\"}');"
                              "fetch('/report?frame-done');</script>";
    site_.page("/frame", frame);
    otherPort.page("/frame", frame);
    site_.page("/", "<title>Mail</title><script>new Notification('Hello', { body: 'World' });</script>"
                    "<iframe src='" + site_.other("/frame") + "'></iframe>"
                    "<iframe src='http://127.0.0.1:" + std::to_string(otherPort.port()) + "/frame'></iframe>");
    startHost();
    ASSERT_TRUE(waitUntil([&] {
        return !site_.requestsTo("/report?frame-done").empty() && !otherPort.requestsTo("/report?frame-done").empty();
    }));
    // Straight to the bridge: a title that is not text reads "Quillbay"; a broken message is dropped.
    js(controller_->view(), "prompt('\\u001fquillbayNotify\\u001f', '{\"title\": 5}');"
                            "prompt('\\u001fquillbayNotify\\u001f', 'not json');"
                            "new Notification('Only a title'); true");
    ASSERT_TRUE(waitUntil([&] { return notifier_.shown.size() >= 3; }));
    EXPECT_EQ(notifier_.shown, (std::vector<std::pair<std::string, std::string>>{
                                   {"Hello", "World"}, {"Quillbay", ""}, {"Only a title", ""}}));
}

// The app's origin whole: a frame of www. and the app's host is another site. A page's texts
// reach the desktop cut to a notification's size.
TEST_F(PageServicesTest, NotificationsNeedTheWholeOriginAndAreCut) {
    const std::string www = "http://www.localhost:" + std::to_string(site_.port());
    site_.page("/frame", "<script>new Notification('From www', { body: 'x' }); fetch('/report?frame-done');</script>");
    site_.page("/", "<title>Mail</title><iframe src='" + www + "/frame'></iframe>"
                    "<script>new Notification('T'.repeat(5000), { body: '\u00e9'.repeat(2000000) });</script>");
    startHostAt(site_.other("/"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?frame-done").empty(); }));
    ASSERT_EQ(site_.requestsTo("/report?frame-done").front().host, "www.localhost:" + std::to_string(site_.port()));
    js(controller_->view(), "new Notification('Last'); true");
    ASSERT_TRUE(waitUntil([&] { return notifier_.shown.size() >= 2; }));
    ASSERT_EQ(notifier_.shown.size(), 2u);
    std::string body;
    for (int i = 0; i < 999; ++i) body += "\u00e9";
    // Compared whole, reported by size: an uncut text would fill the log.
    EXPECT_TRUE(notifier_.shown[0].first == std::string(199, 'T') + "\u2026") << notifier_.shown[0].first.size();
    EXPECT_TRUE(notifier_.shown[0].second == body + "\u2026") << notifier_.shown[0].second.size();
    EXPECT_EQ(notifier_.shown[1], (std::pair<std::string, std::string>{"Last", ""}));
}

// Regression: a message of 40 MiB posted straight to the bridge cost the host's main thread
// 8.5 s, parsed whole before its texts were cut. A message longer than any notification needs
// is dropped unread; long texts through the notification constructor still arrive, cut.
TEST_F(PageServicesTest, AnOversizedBridgeMessageIsDroppedUnread) {
    site_.page("/", "<title>Mail</title>");
    startHost();
    QWebEngineView* view = controller_->view();
    // Carrying 40 MiB into the host takes seconds, and far longer on a busy machine: the wait
    // follows the page's steps (the message made, then the page past it), each with a limit of
    // its own.
    ASSERT_TRUE(js(view, "window.huge = JSON.stringify({ title: 'Huge', body: 'x'.repeat(40 * 1024 * 1024) }); true",
                   30000)
                    .toBool());
    const ScriptAnswer sent = runJs(view, "prompt('\\u001fquillbayNotify\\u001f', huge); new Notification('Last'); true");
    ASSERT_TRUE(waitUntil([&] { return !notifier_.shown.empty(); }, 60000)) << "the page never got past its message";
    ASSERT_TRUE(waitUntil([&] { return sent->has_value(); })) << "the page never finished its script";
    ASSERT_EQ(notifier_.shown.size(), 1u) << notifier_.shown.front().first;
    EXPECT_EQ(notifier_.shown.front(), (std::pair<std::string, std::string>{"Last", ""}));
}

// What the engine writes of the pages' consoles (its "js" log category) while one lives; the
// rest of the log goes on where it went.
class ConsoleLines {
public:
    ConsoleLines() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
        previous_ = qInstallMessageHandler(&handle);
    }
    ~ConsoleLines() { qInstallMessageHandler(previous_); }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    // Log messages may come from any thread.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (context.category != nullptr && std::string_view(context.category) == "js") {
            const std::lock_guard lock(mutex_);
            lines_.push_back(text.toStdString());
        } else if (previous_ != nullptr) {
            previous_(type, context, text);
        }
    }
    static inline std::mutex mutex_;
    static inline std::vector<std::string> lines_;
    static inline QtMessageHandler previous_ = nullptr;
};

// Regression: 500 notifications a page made without the user reached the desktop's notification
// server as 501 calls. A web app shows 5 at once, then one a second; the page's console says how
// many were dropped.
TEST_F(PageServicesTest, NotificationsComeAFewAtOnceThenOneASecond) {
    site_.page("/", "<title>Mail</title>");
    startHost();
    const ConsoleLines console;
    const std::string said = "Quillbay dropped ";
    const std::string why = " notifications: a web app may show 5 at once, then 1 a second.";
    const auto droppedSaid = [&] {
        std::size_t dropped = 0;
        for (const std::string& line : console.lines()) {
            if (line.rfind(said, 0) == 0 && line.size() > said.size() + why.size() &&
                line.compare(line.size() - why.size(), why.size(), why) == 0)
                dropped += std::stoul(line.substr(said.size()));
        }
        return dropped;
    };
    QElapsedTimer flooding;
    flooding.start();
    js(controller_->view(), "for (var i = 0; i < 500; ++i) new Notification('N' + i); true");
    // One more for each whole second the flood took.
    const std::size_t most = 5 + static_cast<std::size_t>(flooding.elapsed() / 1000);
    ASSERT_TRUE(waitUntil([&] { return notifier_.shown.size() + droppedSaid() == 500; }));
    EXPECT_LE(notifier_.shown.size(), most);
    ASSERT_GE(notifier_.shown.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(notifier_.shown[i].first, "N" + std::to_string(i));

    // A page that keeps asking is heard again within a second or so.
    js(controller_->view(), "var later = setInterval(function () { new Notification('Later'); }, 300); true");
    ASSERT_TRUE(waitUntil([&] { return notifier_.shown.back().first == "Later"; }));
    js(controller_->view(), "clearInterval(later); true");
}

TEST_F(PageServicesTest, PageScriptAndUserAgentFromConfig) {
    writeConfig("[apps.mail]\n"
                "url = \"http://127.0.0.1/\"\n"
                "user_css = \"body { margin-left: 7px }\"\n"
                "user_js = \"window.fromUser = 'yes \\\\\\\" quoted'; throw new Error('boom')\"\n"
                "standard_user_agent = false\n");
    site_.page("/", "<title>Sign in</title><input type=password name=confirm_password id=p>"
                    "<script>window.onload = function () {"
                    "  var later = document.createElement('input'); later.name = 'login'; later.type = 'text';"
                    "  document.body.appendChild(later);"
                    "  setTimeout(function () {"
                    "    fetch('/report?css=' + getComputedStyle(document.body).marginLeft +"
                    "      '&js=' + encodeURIComponent(window.fromUser) +"
                    "      '&auto=' + document.getElementById('p').getAttribute('autocomplete') +"
                    "      '&later=' + later.getAttribute('autocomplete') + '&perm=' + Notification.permission);"
                    "  }, 0);"
                    "};</script>");
    startHost();
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?").empty(); }));
    const TestSite::Request report = site_.requestsTo("/report?").front();
    EXPECT_EQ(report.target, "/report?css=7px&js=yes%20%22%20quoted&auto=new-password&later=username&perm=granted");
    EXPECT_EQ(site_.requestsTo("/").front().userAgent, "Quillbay/1.0.2");
}

TEST_F(PageServicesTest, TitleAndBadge) {
    site_.page("/", "<p>no title</p>");
    startHost();
    QWebEngineView* view = controller_->view();
    // A page without a title (the engine shows its address) leaves the app's name.
    EXPECT_EQ(controller_->window()->windowTitle().toStdString(), "Mail");

    js(view, "document.title = '(3) Inbox'; true");
    ASSERT_TRUE(waitUntil([&] { return controller_->window()->windowTitle() == "(3) Inbox"; }));
    EXPECT_EQ(badge_.counts.back(), std::optional<std::int64_t>(3));
    ASSERT_NE(controller_->slimHost(), nullptr);
    EXPECT_EQ(controller_->slimHost()->bar()->pageTitle(), "(3) Inbox");

    js(view, "document.title = 'Mail'; true");
    ASSERT_TRUE(waitUntil([&] { return controller_->window()->windowTitle() == "Mail"; }));
    EXPECT_EQ(badge_.counts.back(), std::nullopt);
    EXPECT_EQ(controller_->slimHost()->bar()->pageTitle(), "");  // the app's own name is not repeated
}

TEST_F(PageServicesTest, ChromeFollowsConfigReplacements) {
    // No config.toml yet: slim, the default.
    site_.page("/", "<title>Home</title>");
    startHost();
    EXPECT_TRUE(controller_->isSlim());
    EXPECT_EQ(controller_->window()->size(), QSize(1100, 788));
    EXPECT_EQ(controller_->window()->menuWidget(), nullptr);  // the slim chrome has no menu bar

    // The file appears later, then is replaced again and again.
    writeConfig("[general]\nwindow_style = \"standard\"\n");
    ASSERT_TRUE(waitUntil([&] { return !controller_->isSlim(); }));
    ASSERT_NE(controller_->window()->menuWidget(), nullptr);
    EXPECT_TRUE(controller_->window()->menuWidget()->isVisible());
    writeConfig("[general]\nwindow_style = \"slim\"\n[hotkeys]\n\"ctrl+alt+m\" = \"app.quillbay.web.mail\"\n");
    ASSERT_TRUE(waitUntil([&] { return controller_->isSlim(); }));
    EXPECT_FALSE(controller_->window()->menuWidget()->isVisible());
    EXPECT_EQ(controller_->slimHost()->bar()->hotkey(), "ctrl+alt+m");
    writeConfig("[general]\nwindow_style = \"slim\"\n[hotkeys]\n\"ctrl+alt+k\" = \"app.quillbay.web.mail\"\n");
    ASSERT_TRUE(waitUntil([&] { return controller_->slimHost()->bar()->hotkey() == "ctrl+alt+k"; }));
    writeConfig("[general]\nwindow_style = \"standard\"\n");
    ASSERT_TRUE(waitUntil([&] { return !controller_->isSlim(); }));
    // The page stayed loaded through every switch.
    EXPECT_EQ(controller_->view()->url().toString().toStdString(), site_.home("/"));
    EXPECT_EQ(js(controller_->view(), "document.title").toString().toStdString(), "Home");
}

// A web app tiled on the left screen switches between the slim and the standard window style:
// the outer frame stays the tile, the window manager's title bar and borders taken from inside
// it, and the window is never left maximized: the right half with gap 8, and the right half
// with no gap, as tall as the screen, each in a window opened afresh (a window placed again
// while the manager still frames it anew can land where the manager had it).
TEST_F(PageServicesTest, WindowStyleSwitchKeepsTheOuterFrame) {
    site_.page("/", "<title>Home</title>");
    for (const QRect& tile : {QRect(644, 8, 628, 1064), QRect(640, 0, 640, 1080)}) {
        SCOPED_TRACE(tile.y());
        stopHost();
        startHost();
        QMainWindow* window = controller_->window();
        window->setGeometry(tile);
        ASSERT_TRUE(waitUntil([&] { return outerFrame(window) == tile; }, 10000)) << "slim at the start";

        writeConfig("[general]\nwindow_style = \"standard\"\n");
        ASSERT_TRUE(waitUntil([&] { return !controller_->isSlim(); }));
        // Once the manager has framed it, the frame is the tile again. The window passes through
        // other places while the manager takes it in anew: what counts is where it ends.
        waitUntil([&] { return framedOuter(window->winId()) == tile; }, 10000);
        ASSERT_TRUE(syncWithManager());
        waitUntil([&] { return framedOuter(window->winId()) == tile; }, 10000);
        EXPECT_EQ(framedOuter(window->winId()), tile);
        EXPECT_EQ(maximizedWays(window->winId()), 0u);

        writeConfig("[general]\nwindow_style = \"slim\"\n");
        ASSERT_TRUE(waitUntil([&] { return controller_->isSlim(); }));
        waitUntil([&] { return outerFrame(window) == tile; }, 10000);
        ASSERT_TRUE(syncWithManager());
        waitUntil([&] { return outerFrame(window) == tile; }, 10000);
        EXPECT_EQ(outerFrame(window), tile);
    }
}

}  // namespace
}  // namespace qb::webhost::test
